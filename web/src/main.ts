import './styles/tokens.css';
import './styles/base.css';
import { windowLabel } from './bridge/host';
import { start } from './shell/start';
import { askForListEarly } from './views/main/early-list';

void start();
if (windowLabel() === 'main') askForListEarly();
