import { describe, expect, test } from 'vitest';
import { marksHangLow, marksStackHigh } from './stacked-marks';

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

describe('marksHangLow', () => {
  test.each([
    ['ยื่นภาษี', false],
    ['ปู่ที่นี่', true],
    ['กฎหมาย', true],
    // The tails of Latin letters below the line are cut as its marks below are.
    ['Ấm áp', true],
    ['Nguyễn', true],
    ['Ấm áo', false],
    ['Ấn Độ', true],
    ['སྒྲ', true],
    ['နိုင်ငံ', true],
    ['Meeting with Jo', true],
    ['Call Ann', false],
  ])('%s: %s', (text, low) => {
    expect(marksHangLow(text)).toBe(low);
  });
});
