/** Whether a `focusin` or `focusout` crosses the edge of the group that listens, not just a box's. */
export function crossesGroup({ currentTarget, relatedTarget }: FocusEvent): boolean {
  return !(
    currentTarget instanceof Node &&
    relatedTarget instanceof Node &&
    currentTarget.contains(relatedTarget)
  );
}
