"""Prints, one JSON object a line, what a screen reader hears of the focus on the accessibility bus:
each object that takes the focus, each option that becomes the active one of a list and each
notification that shows, with the window that holds it. A line "read TITLE" on its input has it print the controls of that window as a
screen reader holds them: through the same cache of names, which only the program's own events
renew; "texts TITLE" prints its headings and paragraphs as a reader reads them by line and by word;
"outline TITLE" its headings and lists as a reader's keys for the next heading and list find them. A line "windows NAME" has it print the windows that the application of that name lists, with
their states as the same cache holds them, and the pages that a walk finds in each."""

import json
import sys

import pyatspi
from gi.repository import Atspi, GLib

# A busy machine can take seconds to answer about an object: the bus's own limit of under a second
# would have the listener take a slow program for a hung one, and lose what it was told.
Atspi.set_timeout(20_000, 60_000)

def title_of(window):
    """A window's name as a reader says it: without the mark a title may begin with, which only sets
    which way it runs on the desktop."""
    return (window.name or '').lstrip('\u200e\u200f')


def window_of(accessible):
    """The name of the window that holds the object: its ancestor right under the program. A page's
    objects reach it through their view."""
    for _ in range(100):
        parent = accessible.parent
        if parent is None:
            return ''
        if parent.getRole() == pyatspi.ROLE_APPLICATION:
            return title_of(accessible)
        accessible = parent
    return ''


TEXT_BOXES = {pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}


def direction_of(accessible):
    """The way a box's text runs ("ltr", "rtl") as the bus tells it, or None where it tells none."""
    try:
        attributes, _, _ = accessible.queryText().getAttributeRun(0, True)
    except NotImplementedError:
        return None
    return dict(pair.split(':', 1) for pair in attributes if ':' in pair).get('direction')


def content_read(accessible):
    """What a screen reader reads of a box's content as it comes to it, or None for other objects. A
    spin button is read by its text; any other box by the runs of text that the bus tells of, so
    that a character in no run is not read at all."""
    role = accessible.getRole()
    if role != pyatspi.ROLE_SPIN_BUTTON and role not in TEXT_BOXES:
        return None
    if role == pyatspi.ROLE_SPIN_BUTTON:
        attributes = dict(pair.split(':', 1) for pair in accessible.getAttributes() if ':' in pair)
        if 'valuetext' in attributes:
            return attributes['valuetext']
        value = accessible.queryValue().currentValue
        return f'{value:g}'
    text = accessible.queryText()
    whole = text.getText(0, -1)
    read, offset = '', 0
    while offset < len(whole):
        _, start, end = text.getAttributeRun(offset, False)
        read += whole[max(start, offset):end] if end > offset else ''
        offset = max(end, offset + 1)
    return read


def place_of(accessible):
    """The place in its list that an object tells, "3 of 12", which a reader says when asked where
    the person is, or None."""
    attributes = dict(pair.split(':', 1) for pair in accessible.getAttributes() if ':' in pair)
    if 'posinset' not in attributes:
        return None
    return f"{attributes['posinset']} of {attributes.get('setsize', '?')}"


def group_read(accessible):
    """What a screen reader reads before a radio button as the name of its group, or None: the text of
    the first object that the bus says labels it (so a label of the button's own reads its name twice)."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            label = relation.getTarget(0)
            try:
                return label.queryText().getText(0, -1)
            except NotImplementedError:
                return label.name or ''
            except Exception:  # the label may be gone by now, as a reader then reads no group
                return None
    return None


MENU_ENTRIES = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM}


def menu_of(accessible):
    """The name of the menu that holds an entry, or None."""
    try:
        around = accessible.parent
        while around is not None:
            if around.getRole() == pyatspi.ROLE_MENU:
                return around.name or ''
            around = around.parent
    except Exception:  # the menu may be gone by now, as a reader then says no menu
        pass
    return None


def report(event):
    source = event.source
    if event.type.startswith('object:active-descendant-changed'):
        kind = 'descendant'
        source = event.any_data
    elif event.type.startswith('object:selection-changed'):
        # A reader takes the option that a list without the focus now says is selected for the one in
        # hand, leaving the box that has the focus, and the letters typed then for its own keys.
        if source.getRole() != pyatspi.ROLE_LIST_BOX or source.getState().contains(pyatspi.STATE_FOCUSED):
            return
        try:
            rows = source.querySelection()
            if rows.nSelectedChildren == 0:
                return
            source = rows.getSelectedChild(0)
        except Exception:  # the list may be gone by now
            return
        kind = 'selection'
    elif event.type.startswith('object:state-changed:showing'):
        # A notification is read out as it shows, window and all.
        if not event.detail1 or source.getRole() != pyatspi.ROLE_NOTIFICATION:
            return
        kind = 'notification'
    elif event.type.startswith(
        (
            'object:state-changed:selected',
            'object:state-changed:checked',
            'object:state-changed:sensitive',
        )
    ):
        # Heard only so that the bus keeps the states that it reports, as it does for a reader.
        return
    elif event.detail1:
        kind = 'focus'
    else:
        return
    try:
        line = {
            'kind': kind,
            'name': source.name or '',
            'description': source.description or '',
            'role': source.getRoleName(),
            'window': window_of(source),
            # A reader tells objects apart by their path on the bus.
            'object': source.path,
            # The language whose voice a reader may speak it in.
            'language': source.get_object_locale() or '',
        }
        if kind == 'focus':
            # A reader says "grayed" of a control that the bus tells is not sensitive as it hears of it.
            line['sensitive'] = source.getState().contains(pyatspi.STATE_SENSITIVE)
        if kind == 'focus' and (content := content_read(source)) is not None:
            line['reads'] = content
            # The way its text runs, as a reader is told it with the text's other attributes; a spin
            # button may have no text of its own to ask.
            if (direction := direction_of(source)) is not None:
                line['direction'] = direction
        if kind == 'focus' and source.getRole() == pyatspi.ROLE_RADIO_BUTTON:
            if (group := group_read(source)) is not None:
                line['group'] = group
        if kind == 'focus' and source.getRole() in (pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_RADIO_MENU_ITEM):
            # A reader says the choice's state as it hears of the focus, by the state the bus tells then.
            line['checked'] = source.getState().contains(pyatspi.STATE_CHECKED)
        if kind == 'focus' and source.getRole() in MENU_ENTRIES:
            # A reader says the name of the menu that the focus comes into before its entry.
            if (menu := menu_of(source)) is not None:
                line['menu'] = menu
        if kind == 'focus' and source.getRole() == pyatspi.ROLE_TOGGLE_BUTTON:
            line['pressed'] = source.getState().contains(pyatspi.STATE_PRESSED)
        if kind == 'focus' and source.getRole() == pyatspi.ROLE_LIST_BOX:
            # A reader that comes to a list reads the row that the list says is selected, by that
            # row's own state as the bus reports it then.
            rows = source.querySelection()
            if rows.nSelectedChildren > 0:
                row = rows.getSelectedChild(0)
                line['selected'] = row.getState().contains(pyatspi.STATE_SELECTED)
        if kind in ('descendant', 'selection'):
            # As a reader holds it when told: its state as the bus last reported it.
            line['selected'] = source.getState().contains(pyatspi.STATE_SELECTED)
        if (place := place_of(source)) is not None:
            line['place'] = place
        pages[line['window']] = page_of(source) or pages.get(line['window'])
    except Exception as error:  # the object may be gone by now
        line = {'kind': kind, 'name': '', 'role': '', 'window': '', 'error': str(error)}
    print(json.dumps(line), flush=True)


CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_LINK, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST_BOX,
    pyatspi.ROLE_HEADING, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER,
}


def controls_of(accessible, found):
    for child in accessible:
        if child is None:
            continue
        states = child.getState()
        if child.getRole() in CONTROLS and states.contains(pyatspi.STATE_VISIBLE):
            found.append({
                'name': child.name or '',
                'role': child.getRoleName(),
                'selected': states.contains(pyatspi.STATE_SELECTED),
                'checked': states.contains(pyatspi.STATE_CHECKED),
            })
        controls_of(child, found)
    return found


# The page of each window, as a screen reader finds it: from the focus it heard of there. The bus may
# not have told of a page's place under its window.
pages = {}


def page_of(accessible):
    for _ in range(100):
        if accessible is None or accessible.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            return accessible
        accessible = accessible.parent
    return None


def read(window):
    """The controls of the page of the program's window of this title, or an empty list."""
    page = pages.get(window)
    return controls_of(page, []) if page is not None else []


TEXTS = {pyatspi.ROLE_HEADING, pyatspi.ROLE_PARAGRAPH}


def texts_of(accessible, found):
    """The headings and paragraphs under the object, each with its first line and word as a screen
    reader asks for them when it reads the page whole, by line or by word."""
    for child in accessible:
        if child is None:
            continue
        if child.getRole() in TEXTS and child.getState().contains(pyatspi.STATE_SHOWING):
            text = child.queryText()
            found.append({
                'text': text.getText(0, -1),
                'line': text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[0],
                'word': text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START)[0],
            })
        texts_of(child, found)
    return found


def texts(window):
    """The headings and paragraphs of the page of the program's window of this title."""
    page = pages.get(window)
    return texts_of(page, []) if page is not None else []


def attributes_of(accessible):
    return dict(pair.split(':', 1) for pair in accessible.getAttributes() if ':' in pair)


def outline_of(accessible, found):
    """The headings, with their levels, and the lists, with their items, that a reader's keys for the
    next heading and the next list find under the object, in their order."""
    for child in accessible:
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        role = child.getRole()
        if role == pyatspi.ROLE_HEADING:
            level = attributes_of(child).get('level')
            found.append({'heading': child.queryText().getText(0, -1), 'level': int(level or 0)})
        elif role == pyatspi.ROLE_LIST:
            items = [item for item in child if item is not None]
            found.append({
                'list': child.name or '',
                'items': sum(item.getRole() == pyatspi.ROLE_LIST_ITEM for item in items),
            })
        outline_of(child, found)
    return found


def outline(window):
    """The headings and lists of the page of the program's window of this title."""
    page = pages.get(window)
    return outline_of(page, []) if page is not None else []


def states_of(accessible):
    states = accessible.getState()
    return {
        'showing': states.contains(pyatspi.STATE_SHOWING),
        'visible': states.contains(pyatspi.STATE_VISIBLE),
        'active': states.contains(pyatspi.STATE_ACTIVE),
    }


def pages_under(accessible, found, depth=0):
    """The pages that a walk down from the object finds, each with its own states."""
    for child in accessible:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            found.append({'name': child.name or '', **states_of(child)})
        elif depth < 8:
            pages_under(child, found, depth + 1)
    return found


def windows(application):
    """The windows that the application of this name lists, with their states as a screen reader holds
    them, and the pages that a walk down from each finds now: what a reader offers of the program
    when it lists its windows, and what it can reach from them."""
    listed = []
    for program in pyatspi.Registry.getDesktop(0):
        if program is None or program.name != application:
            continue
        for window in program:
            if window is None:
                continue
            line = {'name': title_of(window), 'role': window.getRoleName(), **states_of(window)}
            # The cache keeps the children that a view had when it was first told of, and WebKit
            # places its page in the view later, unheard.
            window.clearCache()
            listed.append({**line, 'pages': pages_under(window, [])})
    return listed


def answer(source, condition):
    """Answers a line of the input: "read TITLE" with the controls of that window, "windows NAME" with
    the windows of that program."""
    line = sys.stdin.readline()
    if not line:
        return False
    command, _, subject = line.rstrip('\n').partition(' ')
    kind, find = {
        'read': ('controls', read),
        'windows': ('windows', windows),
        'texts': ('texts', texts),
        'outline': ('outline', outline),
    }[command]
    try:
        found = find(subject)
    except Exception as error:  # a window may be going
        found = [{'error': str(error)}]
    print(json.dumps({'kind': kind, kind: found}), flush=True)
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, answer)
pyatspi.Registry.registerEventListener(
    report,
    'object:state-changed:focused',
    'object:state-changed:showing',
    'object:state-changed:selected',
    'object:state-changed:checked',
    'object:state-changed:sensitive',
    'object:active-descendant-changed',
    'object:selection-changed',
)
print('listening', flush=True)
pyatspi.Registry.start()
