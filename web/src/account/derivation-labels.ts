/**
 * Fixed texts mixed into a hash so that each use of a secret gives unrelated bytes.
 *
 * Never change one: accounts, links and files made with the old value would no longer open. The
 * server reads the two calendar labels from the same file.
 */
import labels from '../../../data/derivation-labels.json';

export const derivationLabels: Readonly<typeof labels> = labels;
