/**
 * How far the notices reach up from the window's foot, so that a view can scroll its last lines clear of
 * them. It is set on the elements that need it, not on the document: any change to a property of the
 * root would have every element's style worked out again.
 */
export const noticeRoom = $state({ height: 0 });
