import './styles/tokens.css';
import './styles/base.css';
import { start } from './shell/start';

void start();
