// Places components the way the forms declare them: docked to an edge of
// their container (top, bottom, left, right), filling what is left (client),
// or at their own left and top.

const ORDER = ['top', 'bottom', 'left', 'right', 'client'];

function px(v) { return `${Math.max(0, Math.round(v))}px`; }

// Lays out the direct children of one container element.
export function layoutChildren(container, children) {
  const body = container.querySelector(':scope > .q-body') || container;
  const rect = { l: 0, t: 0, w: body.clientWidth, h: body.clientHeight };
  for (const align of ORDER) {
    for (const child of children) {
      const p = child.props;
      if ((p.align || 'none') !== align || p.visible === false) continue;
      const s = child.el.style;
      s.position = 'absolute';
      // A side region never reaches past the room its container has left: a
      // grid wider than its half of the page would hide its right columns.
      const declared = child.liveWidth ?? p.width ?? 100;
      const w = rect.w > 0 ? Math.min(declared, rect.w) : declared;
      const h = p.height ?? 25;
      if (align === 'top') {
        Object.assign(s, { left: px(rect.l), top: px(rect.t), width: px(rect.w), height: px(h) });
        rect.t += h; rect.h -= h;
      } else if (align === 'bottom') {
        Object.assign(s, { left: px(rect.l), top: px(rect.t + rect.h - h), width: px(rect.w), height: px(h) });
        rect.h -= h;
      } else if (align === 'left') {
        Object.assign(s, { left: px(rect.l), top: px(rect.t), width: px(w), height: px(rect.h) });
        rect.l += w; rect.w -= w;
      } else if (align === 'right') {
        Object.assign(s, { left: px(rect.l + rect.w - w), top: px(rect.t), width: px(w), height: px(rect.h) });
        rect.w -= w;
      } else {
        Object.assign(s, { left: px(rect.l), top: px(rect.t), width: px(rect.w), height: px(rect.h) });
      }
    }
  }
  for (const child of children) {
    const p = child.props;
    if ((p.align || 'none') !== 'none' || child.kind === 'tab' || child.kind === 'form') continue;
    const s = child.el.style;
    s.position = 'absolute';
    if (p.left !== undefined) s.left = px(p.left);
    if (p.top !== undefined) s.top = px(p.top);
    if (p.width !== undefined) s.width = px(p.width);
    if (p.height !== undefined) s.height = px(p.height);
  }
}
