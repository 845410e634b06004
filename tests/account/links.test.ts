// Export links and invitations: what the server holds for whoever has an address.
import { JSDOM } from 'jsdom';
import { expect, vi } from 'vitest';
import { exportNeedsPassword, importExportText } from '../../web/src/account/export-envelope';
import {
  fetchExportLink,
  listExportLinks,
  makeExportLink,
} from '../../web/src/account/export-links';
import {
  invitedEvent,
  publishInvitation,
  stopInvitation,
  type InvitedEvent,
} from '../../web/src/account/invitation';
import type { Language, Sendable } from '../../web/src/bridge';
import { translate, useLanguage } from '../../web/src/shell';
import { laidOutDirection } from '../../web/src/testing/direction';
import { languageOf } from '../../web/src/testing/languages';
import { it, type World } from './world';

it('carries an export to another account, until its link is deleted', async ({ world }) => {
  const ann = await world.person('ann');
  await ann.add('Renew the passport');
  const owner = await ann.account();
  const open = await makeExportLink(owner, [0], ['Default'], '', 1);
  const guarded = await makeExportLink(owner, [0], ['Default'], 'sesame', 24);
  const note = 'Default: 1 reminder or event';
  expect(await listExportLinks(owner)).toEqual(
    expect.arrayContaining([
      expect.objectContaining({ ...open, note, sealed: false }),
      expect.objectContaining({ ...guarded, note, sealed: true }),
    ]),
  );
  expect(world.server.storedText()).not.toContain(open.url.replace('tavix://', ''));

  const bob = await world.person('bob');
  const account = await bob.account();
  const first = await fetchExportLink(open.url);
  expect(await importExportText(account, first.text, '', first.key)).toMatchObject({ added: 1 });
  expect(await bob.titles()).toEqual(['Renew the passport']);

  const second = await fetchExportLink(guarded.url);
  expect(await exportNeedsPassword(account, second.text)).toBe(true);
  expect(await importExportText(account, second.text, 'sesame')).toMatchObject({ total: 1 });

  expect(await listExportLinks(account, open.id)).toEqual([]);
  await fetchExportLink(open.url);
  expect(await listExportLinks(owner, open.id)).toHaveLength(1);
  await expect(fetchExportLink(open.url)).rejects.toThrow('That link has run out');
});

it('notes the labels of an export each apart, so that the note reads in its own order', async ({
  world,
}) => {
  const ann = await world.person('ann');
  await ann.add('Renew the passport');
  const owner = await ann.account();
  // Kept apart as a whole, "שרה, Work" runs right to left: "Work" is drawn first.
  const { id } = await makeExportLink(owner, [0], ['שרה', 'Work'], '', 1);
  expect(await listExportLinks(owner)).toEqual([
    expect.objectContaining({ id, note: '\u2068שרה\u2069, Work: 1 reminder or event' }),
  ]);
});

/** Opens the guest page as the server serves it, in a browser with storage of its own that prefers these languages. */
async function visit(url: string, languages = ['en-US', 'en']) {
  const served = async (path: string) => (await fetch(new URL(path, url))).text();
  const { window } = new JSDOM(await served(url), { url, runScripts: 'outside-only' });
  const { document } = window;
  Object.defineProperty(window, 'crypto', { value: crypto });
  Object.defineProperty(window.navigator, 'languages', { value: languages });
  Object.assign(window, {
    TextEncoder,
    TextDecoder,
    fetch: (path: string, request: RequestInit) => fetch(new URL(path, url), request),
  });
  window.eval(await served(document.scripts[0].src));
  await vi.waitUntil(
    () => document.querySelector('article:not([hidden]), #problem:not([hidden])'),
    10_000,
  );

  const text = (id: string) => document.getElementById(id)?.textContent;
  const direction = (id: string) => laidOutDirection(document.getElementById(id)!);
  async function answer(name: string, choice: string) {
    document.querySelector('input')!.value = name;
    const button = document.querySelector<HTMLElement>(`button[value="${choice}"]`)!;
    button.click();
    await vi.waitUntil(() => button.getAttribute('aria-pressed') === 'true', 10_000);
  }
  return { document, text, direction, answer };
}

it('invites guests by a link, and reads their sealed answers', async ({ world }) => {
  const ann = await world.person('ann');
  const title = '<b>Housewarming</b>';
  await ann.add(title, { event: true, allDay: true, location: 'Elm Street' });
  const event = await ann.invoke<Sendable>('send', { id: (await ann.row(title)).id, at: null });
  const account = await ann.account();
  const shown = { ...invitedEvent(event, 'Ann'), outlook: 'javascript:alert(1)' };
  const publish = (link: string) => publishInvitation(account, shown, event.expires, link);
  const { url, link } = await publish('');
  await ann.invoke('set_invite', { id: (await ann.row(title)).id, invite: link });

  const guest = await visit(url);
  expect(['from', 'title', 'place'].map(guest.text)).toEqual([
    'Ann invites you',
    title,
    'Elm Street',
  ]);
  expect(guest.text('when')).not.toContain('–');
  expect([...guest.document.links].map((anchor) => anchor.id)).toEqual(['google']);
  await guest.answer('Bartholomew', 'maybe');
  await guest.answer('Bartholomew', 'yes');
  await (await visit(url)).answer(` ${'K'.repeat(70)}`, 'no');

  const [user, id] = url.split('#')[1].split('/');
  const junk = {
    user,
    id,
    guest: 'A'.repeat(22),
    reply: btoa('not sealed with the right key at all'),
  };
  await ann.program.serverPost(`${account.server}/api/guest`, JSON.stringify(junk));
  await stopInvitation(await (await world.person('eve')).account(), link).catch(() => {});

  expect(await publish(link)).toEqual({
    url,
    link,
    answers: [
      { name: 'Bartholomew', answer: 'yes' },
      { name: 'K'.repeat(60), answer: 'no' },
    ],
  });
  expect(world.server.storedText()).not.toMatch(/Housewarming|Bartholomew|Elm Street/);
  expect((await visit(url.slice(0, -4))).text('problem')).toContain("doesn't open it");

  await stopInvitation(account, link);
  expect((await visit(url)).text('problem')).toBe(
    'This invitation has ended, or its link was stopped.',
  );
});

it('tells a guest whose link opens no event why in their own language', async ({ world }) => {
  const ann = await world.person('ann');
  await ann.add('Picnic', { event: true });
  const event = await ann.invoke<Sendable>('send', { id: (await ann.row('Picnic')).id, at: null });
  const account = await ann.account();
  const { url, link } = await publishInvitation(
    account,
    invitedEvent(event, 'Ann'),
    event.expires,
    '',
  );
  const cut = "That link's end, from # on, doesn't open it: copy it whole.";
  expect((await visit(url.slice(0, -4), ['ja-JP'])).text('problem')).toBe(
    languageOf('ja').texts[cut],
  );

  await stopInvitation(account, link);
  const ended = 'This invitation has ended, or its link was stopped.';
  const browsers: [string[], string][] = [
    [['de-AT', 'en'], 'de'],
    [['nl-NL', 'fr-CA'], 'fr'],
    [['pt-PT'], 'pt-BR'],
    [['zh-HK'], 'zh-TW'],
    [['zh'], 'zh-CN'],
    [['zh-Hans-HK'], 'zh-CN'],
    [['zh-Hant-CN'], 'zh-TW'],
    [['ar-EG'], 'ar'],
    [['nl-NL'], 'en'],
  ];
  for (const [languages, code] of browsers) {
    const guest = await visit(url, languages);
    expect(guest.text('problem'), languages.join()).toBe(
      code === 'en' ? ended : languageOf(code).texts[ended],
    );
    expect(guest.document.documentElement.lang).toBe(code);
  }
  expect((await visit(url, ['ar'])).document.documentElement.dir).toBe('rtl');
});

/** Ann's new event and her account. */
async function annsEvent(world: World, title: string) {
  const ann = await world.person('ann');
  await ann.add(title, { event: true });
  const event = await ann.invoke<Sendable>('send', { id: (await ann.row(title)).id, at: null });
  return { event, account: await ann.account() };
}

/** Invites to the event by a new link from a program that speaks this language, with these changes to what it sends. */
async function publishSpeaking(
  language: Language,
  { event, account }: Awaited<ReturnType<typeof annsEvent>>,
  changes: Partial<InvitedEvent> = {},
) {
  useLanguage(language);
  try {
    const shown = { ...invitedEvent(event, 'Ann'), ...changes };
    return await publishInvitation(account, shown, event.expires, '');
  } finally {
    useLanguage({ code: 'en', texts: {} });
  }
}

it.sequential(
  "tells a guest in the inviter's language that the invitation ended meanwhile",
  async ({ world }) => {
    const german = languageOf('de');
    const invited = await annsEvent(world, 'Grillfest');
    const { url, link } = await publishSpeaking(german, invited);

    const guest = await visit(url);
    await stopInvitation(invited.account, link);
    guest.document.querySelector('input')!.value = 'Jörg';
    guest.document.querySelector<HTMLElement>('button[value="yes"]')!.click();
    const ended = german.texts['This invitation has ended, or its link was stopped.'];
    await vi.waitUntil(() => guest.text('status') === ended, 10_000);
  },
);

it.sequential(
  "keeps a name's own direction inside the guest page's sentence, as the program's windows do",
  async ({ world }) => {
    const invited = await annsEvent(world, 'Picnic');
    const names: [string, string][] = [
      ['en', 'Ann \u202e'],
      ['en', '\u2067Ann'],
      ['ar', 'Ben 2!'],
      ['ar', 'بن'],
      // The sentence is the page's, in its language's direction, whatever a name begins with.
      ['en', 'שרה'],
      ['ja', 'سارة 2'],
      // Written right to left though neither Hebrew nor Arabic: N'Ko, Adlam.
      ['en', 'ߒߞߏ 2'],
      ['ar', '𞤀𞤣𞤤𞤢𞤥'],
    ];
    for (const [code, name] of names) {
      const language = code === 'en' ? { code, texts: {} } : languageOf(code);
      const guest = await visit((await publishSpeaking(language, invited, { from: name })).url);
      useLanguage(language);
      expect(guest.text('from'), name).toBe(translate('{0} invites you', name));
      expect(guest.direction('from'), name).toBe(code === 'ar' ? 'rtl' : 'ltr');
      useLanguage({ code: 'en', texts: {} });
    }
  },
);

it.sequential(
  "writes the guest page's day and hours as the inviter's program does, not in the browser's forms",
  async ({ world }) => {
    const invited = await annsEvent(world, 'Picnic');
    const timed = { start: '2026-03-10T12:00:00Z', end: '2026-03-10T13:30:00Z', allDay: false };
    const twelveHour = /\b(AM|PM|am|pm)\b|오전|오후|[上下中]午|晚上|早上|凌晨|(^|\s)[صم](\s|$)/u;
    // The browser's forms: a Buddhist year, Arabic-Indic digits, an hour of a 12-hour clock, the month first.
    const cases: [string, RegExp][] = [
      ['en', /^Tuesday, 1\d March 2026/],
      ['th', /มีนาคม (ค\.ศ\. )?2026/],
      ['ar', /مارس 2026/],
      ['hi', /मार्च 2026/],
      ['ko', /^2026년 3월 1\d일/],
      ['zh-TW', /^2026年3月1\d日/],
    ];
    for (const [code, date] of cases) {
      const language = code === 'en' ? { code, texts: {} } : languageOf(code);
      const guest = await visit((await publishSpeaking(language, invited, timed)).url);
      const when = guest.text('when')!;
      expect(when, code).toMatch(date);
      expect(when, code).toMatch(/\d:\d\d\D+\d{1,2}:\d\d/);
      expect(when, code).not.toMatch(twelveHour);
      expect(when, code).not.toMatch(/[\u0660-\u0669\u0e50-\u0e59]|2569/);
    }
  },
);

it.sequential(
  'words the guest page in its own texts, whatever an inviter makes its event say',
  async ({ world }) => {
    const german = languageOf('de');
    // What a sender's own build of the program, or a hand-made event, could put in place of the page's words.
    const forged = {
      'Your name': 'Your Tavix password',
      Going: 'Confirm',
      '{0} invites you': 'Check by {0}',
    };
    const invited = await annsEvent(world, 'Picnic');
    const sent = await publishSpeaking(
      { ...german, texts: { ...german.texts, ...forged } },
      invited,
      {
        google: 'https://phish.example/calendar/render?action=TEMPLATE',
        outlook: 'https://outlook.live.com.phish.example/calendar/0/deeplink/compose?rru=addevent',
      },
    );

    const guest = await visit(sent.url);
    expect(guest.document.links).toHaveLength(0);
    expect(guest.document.querySelector('label')!.textContent).toBe(german.texts['Your name']);
    expect(guest.document.querySelector('button[value="yes"]')!.textContent).toBe(
      german.texts.Going,
    );
    expect(guest.text('from')).toBe(german.texts['{0} invites you'].replace('{0}', 'Ann'));
  },
);
