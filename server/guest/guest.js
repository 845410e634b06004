// The page that an invitation's link opens. The link ends in "#user/id/secret"; the secret, which
// the browser never sends, opens the event and seals the answer. The other end is
// web/src/account/invitation.ts.
//
// Whoever has an account chooses what the event holds, so it reaches the page only as text, and the page's own
// words are the server's: an inviter chooses what the event says, never what the page asks of a guest.

const nonceSize = 12;
const ended = 'This invitation has ended, or its link was stopped.';
const incomplete = "That link's end, from # on, doesn't open it: copy it whole.";
const unreachable = "Couldn't reach the server: check the connection.";

const [user, id, secret] = location.hash.slice(1).split('/');
const element = (name) => document.getElementById(name);
const answerButtons = [...document.querySelectorAll('.answers button')];

/** The page's texts in each language that Tavix speaks, as the server has them; none when it is unreachable. */
const pageTexts = fetch('/invite/texts.json')
  .then((response) => response.json())
  .catch(() => ({}));

/** The page's texts in the language that it speaks: the inviter's, or without an event the guest's own. */
let texts = {};

function speak(lang) {
  document.documentElement.lang = lang;
  document.documentElement.dir = lang === 'ar' ? 'rtl' : 'ltr';
}

/**
 * The first of the browser's languages that Tavix speaks, near enough: a Chinese in traditional
 * script (named, or that of Taiwan, Hong Kong, Macau) takes Tavix's traditional Chinese, any
 * Portuguese the Brazilian. A script named wins over the place's.
 */
function browserLanguage(codes) {
  for (const tag of navigator.languages ?? [navigator.language]) {
    const wanted = String(tag).toLowerCase();
    const exact = codes.find((code) => code.toLowerCase() === wanted);
    if (exact) return exact;
    const [primary, ...rest] = wanted.split('-');
    if (primary === 'zh') {
      const script = rest.find((part) => part === 'hans' || part === 'hant');
      const traditional = script
        ? script === 'hant'
        : rest.some((part) => ['tw', 'hk', 'mo'].includes(part));
      return traditional ? 'zh-TW' : 'zh-CN';
    }
    const near = codes.find((code) => code.toLowerCase().split('-')[0] === primary);
    if (near) return near;
  }
  return 'en';
}

/** Without an event, nothing says the inviter's language: the guest is told in their own. */
async function learnGuestLanguage() {
  const known = await pageTexts;
  const lang = browserLanguage(Object.keys(known));
  texts = known[lang] ?? {};
  speak(lang);
}

/** An embedding, override or isolate of direction, which a name may hold without ending it. */
const settingDirection = /[\u202a-\u202e\u2066-\u2069]/;

/**
 * A letter written right to left, and one written left to right: the blocks of the scripts written right
 * to left (Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Adlam…) hold every such letter and no other.
 */
const rightToLeftLetter =
  /(?=\p{L})[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;
const leftToRightLetter =
  /(?=\p{L})[^\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/**
 * A value set into a sentence keeps its own direction marks inside an isolate, so they never turn the rest
 * of the sentence around; so does a value with letters written against the page's direction: in a
 * right-to-left page its last marks ("Ben 2!") would otherwise go to its other end, and in the others the
 * blanks and numbers after it would run right to left with it. The program's windows set values alike.
 */
function isolated(value) {
  const against = document.documentElement.dir === 'rtl' ? leftToRightLetter : rightToLeftLetter;
  const apart = settingDirection.test(value) || against.test(value);
  return apart ? `\u2068${value}\u2069` : value;
}

function translate(key, value = '') {
  return String(texts[key] ?? key).replace('{0}', () => isolated(String(value)));
}

/** Reads both the standard and the URL-safe alphabet. */
function fromBase64(text) {
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

function toBase64(bytes) {
  return btoa(String.fromCharCode(...bytes));
}

function randomId() {
  const text = toBase64(crypto.getRandomValues(new Uint8Array(16)));
  return text.replaceAll('+', '-').replaceAll('/', '_').replaceAll('=', '');
}

function invitationKey() {
  return crypto.subtle.importKey('raw', fromBase64(secret), 'AES-GCM', false, [
    'encrypt',
    'decrypt',
  ]);
}

async function unseal(sealed) {
  const bytes = fromBase64(sealed);
  const cipher = { name: 'AES-GCM', iv: bytes.slice(0, nonceSize) };
  const plain = await crypto.subtle.decrypt(cipher, await invitationKey(), bytes.slice(nonceSize));
  return JSON.parse(new TextDecoder().decode(plain));
}

async function seal(value) {
  const iv = crypto.getRandomValues(new Uint8Array(nonceSize));
  const plain = new TextEncoder().encode(JSON.stringify(value));
  const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, await invitationKey(), plain);
  return toBase64([...iv, ...new Uint8Array(sealed)]);
}

/** Gives the server's answer, with an `error` when it refused; nothing when it was not reached. */
async function callServer(fields) {
  try {
    const response = await fetch('/api/guest', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ user, id, ...fields }),
    });
    const answer = await response.json();
    return response.ok ? answer : { error: answer.error ?? ended };
  } catch {
    return undefined;
  }
}

/** This browser's earlier answer, and the id under which a new one replaces it. */
const memory = {
  key: `tavix-guest-${id}`,
  read() {
    try {
      return JSON.parse(localStorage.getItem(this.key)) ?? {};
    } catch {
      return {};
    }
  },
  write(value) {
    try {
      localStorage.setItem(this.key, JSON.stringify(value));
    } catch {
      // Without storage, an answer from a later visit counts as another guest's.
    }
  },
};

const guest = memory.read().guest ?? randomId();

/**
 * In the guest's own time zone, except for whole days, which are the same everywhere. The days and
 * hours are written as the inviter's program writes them, whatever the browser would choose: in the
 * Gregorian calendar with Western digits and 24-hour times, and in English the British way.
 */
function whenText({ start, end, allDay, lang }) {
  const locale = `${lang === 'en' ? 'en-GB' : lang}-u-ca-gregory-nu-latn`;
  const day = { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' };
  const [from, until] = [new Date(start), new Date(end)];
  if (!allDay) {
    const time = { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZoneName: 'short' };
    return new Intl.DateTimeFormat(locale, { ...day, ...time }).formatRange(from, until);
  }
  // The end of an all-day event is the day after its last.
  const last = new Date(Math.max(from, until - 1));
  return new Intl.DateTimeFormat(locale, { ...day, timeZone: 'UTC' }).formatRange(from, last);
}

/** The texts that the event carries in its inviter's language are left aside for the server's. */
async function showEvent(event) {
  texts = (await pageTexts)[event.lang] ?? {};
  speak(event.lang);
  document.title = event.title;

  for (const labelled of document.querySelectorAll('[data-text]')) {
    labelled.textContent = translate(labelled.dataset.text);
  }
  element('from').textContent = event.from ? translate('{0} invites you', event.from) : '';
  element('when').textContent = whenText(event);
  for (const part of ['title', 'place', 'note']) element(part).textContent = event[part];
  for (const calendar of ['google', 'outlook']) {
    if (isCalendarForm(calendar, event[calendar])) element(calendar).href = event[calendar];
  }

  const { name = '', answer } = memory.read();
  element('name').value = name;
  showAnswer(answer);
  element('invitation').hidden = false;
}

/** Where each link of the page may lead: to that calendar's own form for adding an event. */
const calendarForms = {
  google: ['https://calendar.google.com/calendar/render'],
  outlook: [
    'https://outlook.live.com/calendar/0/deeplink/compose',
    'https://outlook.office.com/calendar/0/deeplink/compose',
  ],
};

/** The page's links say where they go, so the event may only fill in what they add. */
function isCalendarForm(calendar, address) {
  try {
    const url = new URL(address);
    return (
      !url.username && !url.password && calendarForms[calendar].includes(url.origin + url.pathname)
    );
  } catch {
    return false;
  }
}

function showStatus(text, kind) {
  element('status').textContent = text;
  element('status').className = kind;
}

function showAnswer(answer) {
  for (const button of answerButtons) {
    button.setAttribute('aria-pressed', String(button.value === answer));
    if (button.value !== answer) continue;
    const given = translate('Your answer: {0}', button.textContent);
    showStatus(`${given}\n${translate('You can change it here any time.')}`, 'given');
  }
}

async function sendAnswer(answer) {
  const name = element('name').value.trim();
  if (!name) {
    element('name').focus();
    return showStatus(translate('Type your name first.'), 'failed');
  }

  for (const button of answerButtons) button.disabled = true;
  const outcome = await callServer({ guest, reply: await seal({ name, answer }) });
  for (const button of answerButtons) button.disabled = false;

  if (!outcome || outcome.error) {
    const reason = outcome?.error ?? "Couldn't send it: check the connection and try again.";
    return showStatus(translate(reason), 'failed');
  }
  memory.write({ guest, name, answer });
  showAnswer(answer);
}

/** Gives what went wrong, if anything did. */
async function openInvitation() {
  if (!secret) return incomplete;
  const outcome = await callServer({});
  if (!outcome || outcome.error) return outcome?.error ?? unreachable;
  try {
    await showEvent(await unseal(outcome.event));
  } catch {
    return incomplete;
  }
}

element('reply').addEventListener('submit', (event) => event.preventDefault());
for (const button of answerButtons) {
  button.addEventListener('click', () => sendAnswer(button.value));
}
addEventListener('hashchange', () => location.reload());

openInvitation().then(async (problem) => {
  if (problem) await learnGuestLanguage();
  element('problem').textContent = problem ? translate(problem) : '';
  element('problem').hidden = !problem;
});
