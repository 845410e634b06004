import { expect, test } from 'vitest';
import { startTavix, until } from './harness/journey';

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Right-clicked in the day at the end of the week's lines, the day's menu opens beside the pointer,
 * on the other side of it where there is no room, as the system's own menus do: never under it, where
 * the slightest move would pick whatever entry it rests on.
 */
test.each([
  ['en', '1'],
  ['en', '1.25'],
  ['ar', '2'],
])(
  'in %s at %s× text a menu opened by a right click stands beside the pointer',
  async (language, scale) => {
    const app = await startTavix({
      settings: { Language: language },
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.press('w');
    await main.find('.stage-slot:not([data-offstage]) .hour-grid');
    const { x, y, ratio } = await main.evaluate(() => {
      const columns = document.querySelectorAll<HTMLElement>(
        '.stage-slot:not([data-offstage]) .hour-grid .columns > *',
      );
      const last = columns[columns.length - 1]!.getBoundingClientRect();
      const grid = document
        .querySelector('.stage-slot:not([data-offstage]) .hour-grid')!
        .getBoundingClientRect();
      return {
        x: Math.round(last.left + last.width / 2),
        y: Math.round(grid.top + grid.height / 2),
        ratio: devicePixelRatio,
      };
    });
    const window = await main.bounds();
    await app.desktop.run(
      'xdotool',
      'mousemove',
      Math.round(window.x + x * ratio),
      Math.round(window.y + y * ratio),
      'click',
      3,
    );
    const menu = await until('the day menu', () =>
      main.evaluate((): (Box & { width: number }) | null => {
        const box = document.querySelector('[role="menu"]:popover-open')?.getBoundingClientRect();
        if (!box?.width) return null;
        return {
          left: box.left,
          top: box.top,
          right: box.right,
          bottom: box.bottom,
          width: innerWidth,
        };
      }),
    );
    // The last column lies at the lines' end, so the menu turns back towards their start.
    const edge = language === 'ar' ? menu.left : menu.right;
    expect(Math.abs(edge - x), JSON.stringify({ x, y, menu })).toBeLessThanOrEqual(1);
    expect(menu.top).toBeCloseTo(y, 0);
    expect(menu.left).toBeGreaterThanOrEqual(0);
    expect(menu.right).toBeLessThanOrEqual(menu.width);
  },
);
