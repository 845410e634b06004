import { describe, expect, test } from 'vitest';
import { marksStackHigh } from './stacked-marks';

describe('marksStackHigh', () => {
  test.each([
    ['ที่นี่', true],
    ['ปั้นดิน', true],
    ['Ấn Độ', true],
    ['နိုင်ငံ', true],
    ['བོད', true],
    ['Meeting with Jo', false],
    ['Ärzte, Éclair', false],
    ['ป้า', true],
    ['กา', false],
    ['कृपया प्रिंट करें', false],
    ['أُمٌّ مُهِمٌّ', false],
    ['会議 🎉', false],
  ])('%s: %s', (text, high) => {
    expect(marksStackHigh(text)).toBe(high);
  });
});
