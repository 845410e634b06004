import type { Option } from '../../../components/choice';

/**
 * Each language under its own name, so that it can be found from any other, and marked as written in
 * itself, so that a reader speaks it so.
 */
export const languages: Option<string>[] = [
  { value: 'en', text: '🇺🇸 English' },
  { value: 'th', text: '🇹🇭 ไทย' },
  { value: 'ja', text: '🇯🇵 日本語' },
  { value: 'zh-CN', text: '🇨🇳 简体中文' },
  { value: 'zh-TW', text: '🇹🇼 繁體中文' },
  { value: 'ko', text: '🇰🇷 한국어' },
  { value: 'es', text: '🇪🇸 Español' },
  { value: 'pt-BR', text: '🇧🇷 Português' },
  { value: 'fr', text: '🇫🇷 Français' },
  { value: 'de', text: '🇩🇪 Deutsch' },
  { value: 'hi', text: '🇮🇳 हिन्दी' },
  { value: 'ar', text: '🇸🇦 العربية' },
].map((option) => ({ ...option, lang: option.value }));
