// What the windows use of the account logic.
export { askAnotherDevice } from './approval';
export { accountOf, type Account } from './client';
export { exportFileText, exportNeedsPassword, importExportText } from './export-envelope';
export { fetchExportLink, listExportLinks, makeExportLink, type ExportLink } from './export-links';
export { Cancelled, failureText } from './failure';
export { startLiveConnection, type LiveConnection } from './live-connection';
export { shareList, type Share, type ShareList } from './share-list';
export { hasNotedLooks, passOnLooks } from './share-looks';
export { isLockedByReset } from './locked-by-reset';
export { invitationNotices } from './subscribing';
export { KeyNotOpened, startNewKey, unlockSync, unlockWithRecoveryCode } from './unlock';
