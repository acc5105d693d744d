// The data-bound grid and the record navigator (filled in with the data-bound work).
export const grid = { create() { return document.createElement('div'); } };
export const dbnavigator = { create() { return document.createElement('div'); } };
