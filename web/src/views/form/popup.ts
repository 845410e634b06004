import { send } from '../../bridge';
import { PopupClient } from './popup-client';

/** The form has one pop-up window, which all of its fields share. */
export const popup = new PopupClient((request) => void send('popup', 'popup', request));
