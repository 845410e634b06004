/**
 * Fixed texts mixed into a hash so that each use of a secret gives unrelated bytes.
 *
 * Never change one: accounts, links and files made with the old value would no longer open. The
 * server knows the two calendar labels too.
 */
export const derivationLabels = {
  salt: 'tavix:',
  recoveryProof: 'tavix-recovery:',
  recoveryKey: 'tavix-recovery-key:',
  approvalPledge: 'tavix-pledge:',
  approvalCode: 'tavix-ok-code:',
  approvalPass: 'tavix-ok-pass:',
  shareId: 'tavix-share-id:',
  shareKey: 'tavix-share-key:',
  shareWrap: 'tavix-share-wrap',
  linkServer: 'tavix-link-server:',
  calendarId: 'tavix-ics-id:',
  calendarKey: 'tavix-ics-key:',
  linkId: 'tavix-link-id:',
  linkKey: 'tavix-link-key:',
  passkeySecret: 'tavix-passkey-prf',
} as const;
