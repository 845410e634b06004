/** Props that a test changes after mounting, as a parent's state would change them. */
export function changingProps<Props extends Record<string, unknown>>(props: Props): Props {
  const changing = $state(props);
  return changing;
}
