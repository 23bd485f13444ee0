// The value prompt of an enumerated parameter: a menu of its display texts that the
// editor draws over everything and that takes the next click. Editor thread only.
#pragma once

#include "IGraphicsStructs.h"

#include <string>
#include <vector>

class IControl;
class IParam;

class IPopupMenu
{
public:
  static constexpr int kItemHeight = 20; // pixels per entry
  static constexpr int kPadding = 8;     // left and right of the text

  // Lays the entries of `param` out at `anchor`, inside an editor of width × height:
  // below the anchor when they fit, else above it.
  void Open(IControl* pControl, const IParam* param, const IRECT& anchor, int width, int height, int textWidth);
  void Close() { mControl = nullptr; }
  bool IsOpen() const { return mControl != nullptr; }

  IControl* GetControl() const { return mControl; }
  const IRECT& GetRECT() const { return mRECT; }
  int NItems() const { return static_cast<int>(mItems.size()); }
  const std::string& ItemText(int i) const { return mItems[i].text; }
  int ItemValue(int i) const { return mItems[i].value; }
  int CheckedItem() const { return mChecked; }
  IRECT ItemRECT(int i) const
  {
    return IRECT(mRECT.L, mRECT.T + i * kItemHeight, mRECT.R, mRECT.T + (i + 1) * kItemHeight);
  }
  // The entry under (x, y), or -1.
  int ItemAt(int x, int y) const;

private:
  struct Item
  {
    int value;
    std::string text;
  };
  IControl* mControl = nullptr; // the control that asked; null while closed
  std::vector<Item> mItems;
  int mChecked = -1; // the entry of the parameter's current value
  IRECT mRECT;
};
