// The table's editor entries. Each finds the process's editor inside the dispatch,
// checks the host's arguments against it and hands the call over; the pixels are
// copied here, so the editor only has to keep its picture.

#include "RTASHostCalls.h"

#include <algorithm>

namespace rtas_host_calls
{
namespace
{
// Fails with kRTASNoSuchProcess or kRTASNoEditor.
CProcessEditor& EditorAt(CEffectGroup& group, int32_t processIndex)
{
  // ProcessAt throws first, so a bad index reports kRTASNoSuchProcess and never kRTASNoEditor.
  CProcessEditor* editor = ProcessAt(group, processIndex).GetEditor();
  if (!editor)
  {
    throw RTASError(kRTASNoEditor);
  }
  return *editor;
}

// The editor of a mouse or key entry: the window must be open and the flags known.
CProcessEditor& InputEditorAt(CEffectGroup& group, int32_t processIndex, uint32_t modifiers)
{
  CProcessEditor& editor = EditorAt(group, processIndex);
  // Any bit outside kRTASModAll (31) fails: 5 (left plus shift) passes, while 32 gives
  // kRTASBadArgument. The flags are checked before the open state, so bad flags on a closed window
  // still report kRTASBadArgument.
  if ((modifiers & ~static_cast<uint32_t>(kRTASModAll)) != 0)
  {
    throw RTASError(kRTASBadArgument);
  }
  if (!editor.IsOpen())
  {
    throw RTASError(kRTASWrongState);
  }
  return editor;
}

// Runs one mouse entry on the editor.
template <typename Event>
RTASResult MouseCall(int32_t processIndex, uint32_t modifiers, Event&& event)
{
  // The event runs only after the editor has been found and its flags and open window checked. All
  // five mouse entries therefore share one validation path and one result.
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    event(InputEditorAt(group, processIndex, modifiers));
    return kRTASNoError;
  });
}
} // namespace

RTASResult GetEditorSize(int32_t processIndex, int32_t* width, int32_t* height)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    const CProcessEditor& editor = EditorAt(group, processIndex);
    int32_t& w = Required(width);
    int32_t& h = Required(height);
    // Both pointers are checked before either is written, so a single null leaves both outputs
    // untouched.
    w = editor.GetWidth();
    h = editor.GetHeight();
    return kRTASNoError;
  });
}

RTASResult OpenEditor(int32_t processIndex)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    EditorAt(group, processIndex).Open();
    return kRTASNoError;
  });
}

RTASResult CloseEditor(int32_t processIndex)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    CProcessEditor& editor = EditorAt(group, processIndex);
    // Closing a closed window succeeds without calling Close.
    if (editor.IsOpen())
    {
      editor.Close();
    }
    return kRTASNoError;
  });
}

RTASResult EditorMouseDown(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers)
{
  return MouseCall(processIndex, modifiers, [&](CProcessEditor& editor) { editor.MouseDown(x, y, modifiers); });
}

RTASResult EditorMouseUp(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers)
{
  return MouseCall(processIndex, modifiers, [&](CProcessEditor& editor) { editor.MouseUp(x, y, modifiers); });
}

RTASResult EditorMouseDrag(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers)
{
  return MouseCall(processIndex, modifiers, [&](CProcessEditor& editor) { editor.MouseDrag(x, y, modifiers); });
}

RTASResult EditorMouseDoubleClick(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers)
{
  return MouseCall(processIndex, modifiers,
                   [&](CProcessEditor& editor) { editor.MouseDoubleClick(x, y, modifiers); });
}

RTASResult EditorMouseWheel(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers, int32_t notches)
{
  return MouseCall(processIndex, modifiers,
                   [&](CProcessEditor& editor) { editor.MouseWheel(x, y, modifiers, notches); });
}

RTASResult EditorKeyDown(int32_t processIndex, int32_t x, int32_t y, int32_t key)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    // Key entries pass no modifiers, so only the open window is checked. The editor's answer
    // becomes the positive result 1 or 0 rather than an out-parameter.
    return InputEditorAt(group, processIndex, 0).KeyDown(x, y, key) ? 1 : 0;
  });
}

RTASResult EditorIdle(int32_t processIndex, RTASRect* redrawn)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    CProcessEditor& editor = EditorAt(group, processIndex);
    RTASRect& out = Required(redrawn);
    RTASRect drawn{0, 0, 0, 0};
    const bool any = editor.Idle(&drawn);
    // The host's rectangle is set empty whenever Idle reports nothing, whatever Idle left in
    // drawn.
    out = any ? drawn : RTASRect{0, 0, 0, 0};
    return any ? 1 : 0;
  });
}

RTASResult GetEditorPixels(int32_t processIndex, const RTASRect* area, uint32_t* pixels, int32_t maxPixels)
{
  return Dispatch([&](CEffectGroup& group) -> RTASResult {
    const CProcessEditor& editor = EditorAt(group, processIndex);
    const int32_t width = editor.GetWidth();
    const int32_t height = editor.GetHeight();
    // A null area means the whole editor.
    const RTASRect r = area ? *area : RTASRect{0, 0, width, height};
    // Right and bottom are exclusive, so {0, 0, width, height} is the largest area accepted; an
    // area of zero width or zero height fails.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right || r.top >= r.bottom)
    {
      throw RTASError(kRTASBadArgument);
    }
    // The pixels pointer is checked only after the area, so a bad area reports kRTASBadArgument
    // before a null buffer is looked at.
    uint32_t* out = &Required(pixels);
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    // The product is formed in 64 bits so it cannot overflow. A 100 by 50 area needs maxPixels of
    // at least 5000.
    if (maxPixels < 0 || static_cast<int64_t>(w) * h > maxPixels)
    {
      throw RTASError(kRTASBadArgument);
    }
    const uint32_t* bits = editor.GetPixels();
    for (int32_t y = 0; y < h; ++y, out += w)
    {
      if (bits)
      {
        // Source rows lie width pixels apart. For an area at left 10, top 20 on a 200-wide editor,
        // row y starts at index (20 + y) * 200 + 10.
        const uint32_t* row = bits + static_cast<std::size_t>(r.top + y) * width + r.left;
        std::copy(row, row + w, out);
      }
      else
      {
        // Before the editor has a picture, every requested pixel reads as 0.
        std::fill(out, out + w, 0u);
      }
    }
    // The count fits int32_t because it was just shown to be at most maxPixels.
    return w * h;
  });
}
} // namespace rtas_host_calls
