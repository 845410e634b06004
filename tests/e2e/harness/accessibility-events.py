"""Prints, one JSON object a line, what a screen reader hears of the focus on the accessibility bus:
each object that takes the focus and each option that becomes the active one of a list, with the
window that holds it."""

import json

import pyatspi

def window_of(accessible):
    """The name of the window that holds the object: its ancestor right under the program. A page's
    objects reach it through their view."""
    for _ in range(100):
        parent = accessible.parent
        if parent is None:
            return ''
        if parent.getRole() == pyatspi.ROLE_APPLICATION:
            return accessible.name
        accessible = parent
    return ''


def report(event):
    source = event.source
    if event.type.startswith('object:active-descendant-changed'):
        kind = 'descendant'
        source = event.any_data
    elif event.detail1:
        kind = 'focus'
    else:
        return
    try:
        line = {
            'kind': kind,
            'name': source.name or '',
            'role': source.getRoleName(),
            'window': window_of(source),
        }
    except Exception as error:  # the object may be gone by now
        line = {'kind': kind, 'name': '', 'role': '', 'window': '', 'error': str(error)}
    print(json.dumps(line), flush=True)


pyatspi.Registry.registerEventListener(
    report,
    'object:state-changed:focused',
    'object:active-descendant-changed',
)
print('listening', flush=True)
pyatspi.Registry.start()
