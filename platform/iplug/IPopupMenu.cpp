/*
 * Builds the entry list from a parameter's display texts and places the menu rectangle inside the
 * editor; ItemAt then maps a click to an entry by its row.
 */
#include "IPopupMenu.h"

#include "IParam.h"

void IPopupMenu::Open(IControl* pControl, const IParam* param, const IRECT& anchor, int width, int height,
                      int textWidth)
{
  mItems.clear();
  mChecked = -1;
  const int current = param->Int();
  for (int i = 0; i < param->GetNDisplayTexts(); ++i)
  {
    int value = 0;
    const char* text = param->GetDisplayTextAtIdx(i, &value);
    // The checked entry is the last one whose value equals the parameter's integer value; with no
    // match it stays -1.
    if (value == current) mChecked = i;
    mItems.push_back({value, text});
  }
  // With no entries, the rectangle and the control keep their earlier values.
  if (mItems.empty()) return;

  const int w = std::max(anchor.W(), textWidth + 2 * kPadding);
  const int h = NItems() * kItemHeight;
  int left = std::min(std::max(anchor.L, 0), std::max(width - w, 0));
  // With a height of 300, an anchor bottom of 250 and 4 entries (80 px), 330 > 300, so the menu
  // goes above the anchor and is then clamped into the editor.
  int top = anchor.B + h <= height ? anchor.B : anchor.T - h;
  top = std::min(std::max(top, 0), std::max(height - h, 0));
  mRECT = IRECT(left, top, left + w, top + h);
  mControl = pControl;
}

int IPopupMenu::ItemAt(int x, int y) const
{
  if (!IsOpen() || !mRECT.Contains(x, y)) return -1;
  return (y - mRECT.T) / kItemHeight;
}
