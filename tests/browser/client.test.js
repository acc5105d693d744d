// Rules of the browser client that need no browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { entryMatches } from '../../web/client/grid.js';

test('one rule picks look-up entries by typed text', () => {
  const cases = [
    // [entry, typed, anyMatch, matches]
    ['201 - Tax', 'TA', true, true],
    ['201 - Tax', 'x', true, true],
    ['201 - Tax', '201 - t', true, true],
    ['201 - Tax', 'tax', false, false],
    ['201 - Tax', '201', false, true],
    ['101 - Salary', 'tax', true, false],
    ['102 - เงินเดือน', 'เดือน', true, true],
    ['anything', '', true, true],
    ['anything', '', false, true],
  ];
  for (const [entry, typed, anyMatch, expected] of cases) {
    assert.equal(entryMatches(entry, typed, anyMatch), expected, `${entry} / ${typed} / ${anyMatch}`);
  }
  assert.equal(entryMatches('201 - Tax', 'ta'), true, 'any part by default');
});
