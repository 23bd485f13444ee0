#include "DroskavelProbe.h"
#include "IControls.h"
#include "IGraphics.h"
#include "TextControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class EditorTest : public ::testing::Test
{
protected:
  Droskavel plug{IPlugInstanceInfo{}};
  DroskavelProbe probe{plug};
  IGraphics* gui = plug.GetGUI();
  IMouseMod none{true}, alt{true, false, false, false, true}, ctrl{true, false, false, true, false},
    shift{true, false, true, false, false};

  IControl* C(int idx) { return gui->GetControl(idx); }
  double Plain(int param) { return plug.GetParam(param)->Value(); }
  void Click(int x, int y, IMouseMod* mod = nullptr)
  {
    gui->OnMouseDown(x, y, mod ? mod : &none);
    gui->OnMouseUp(x, y, mod ? mod : &none);
  }
  void DoubleClick(int x, int y)
  {
    Click(x, y);
    gui->OnMouseDblClick(x, y, &none);
    gui->OnMouseUp(x, y, &none);
  }
  void Drag(int x, int y, int dy, IMouseMod* mod)
  {
    gui->OnMouseDown(x, y, mod);
    for (int moved = 0; moved != dy; moved += dy > 0 ? 1 : -1)
      gui->OnMouseDrag(x, y + moved + (dy > 0 ? 1 : -1), mod);
    gui->OnMouseUp(x, y + dy, mod);
  }
  // The control that takes a click at (x, y): the topmost whose hit area holds it.
  int Hit(int x, int y)
  {
    for (int i = gui->NControls() - 1; i >= 0; --i)
      if (C(i)->IsHit(x, y)) return i;
    return -1;
  }
  std::vector<uint32_t> Pixels(const IRECT& r)
  {
    IRECT drawn;
    gui->OnTimer(&drawn);
    std::vector<uint32_t> out;
    for (int y = r.T; y < r.B; ++y)
      for (int x = r.L; x < r.R; ++x) out.push_back(gui->GetPixels()[y * gui->Width() + x]);
    return out;
  }
};

// Exposes the frame a picture control shows for its value.
struct MeterProbe : IBitmapControl
{
  using IBitmapControl::IBitmapControl;
  int Frame() const { return FrameForValue(); }
};
} // namespace

TEST_F(EditorTest, ControlsSitWhereTheLayoutPutsThem)
{
  ASSERT_EQ(gui->NControls(), 17);
  EXPECT_EQ(gui->Width(), 541);
  EXPECT_EQ(gui->Height(), 580);
  struct Row
  {
    int idx, param;
    IRECT rect;
  };
  const Row rows[] = {
    {0, kNoParameter, IRECT(0, 0, 541, 580)},     {1, kPreamp, IRECT(0, 0, 541, 580)},
    {2, kCabinet, IRECT(382, 554, 477, 570)},     {3, kGain, IRECT(106, 110, 158, 162)},
    {4, kThreshold, IRECT(504, 13, 540, 49)},     {5, kBass, IRECT(166, 110, 218, 162)},
    {6, kMid, IRECT(222, 110, 274, 162)},         {7, kTreb, IRECT(277, 110, 329, 162)},
    {8, kCrush, IRECT(395, 110, 447, 162)},       {9, kDepth, IRECT(339, 110, 391, 162)},
    {10, kNoParameter, IRECT(164, 13, 204, 53)},  {11, kMaster, IRECT(164, 13, 204, 53)},
    {12, kNoParameter, IRECT(66, 13, 106, 53)},   {13, kInput, IRECT(66, 13, 106, 53)},
    {14, kHighpass, IRECT(359, 13, 395, 49)},     {15, kLowpass, IRECT(414, 13, 450, 49)},
    {16, kNoParameter, IRECT(164, 81, 374, 311)},
  };
  for (const Row& r : rows)
  {
    EXPECT_EQ(C(r.idx)->ParamIdx(), r.param) << r.idx;
    EXPECT_TRUE(C(r.idx)->GetRECT() == r.rect) << r.idx;
  }
  auto* preamp = dynamic_cast<IKnobMultiControlText*>(C(1));
  ASSERT_NE(preamp, nullptr);
  EXPECT_TRUE(preamp->GetTextArea() == IRECT(29, 554, 109, 570));
  EXPECT_TRUE(preamp->GetImageArea() == IRECT(5, 51, 101, 543));
  EXPECT_TRUE(C(16)->GetTargetRECT() == IRECT(205, 7, 318, 45)); // closed panel
  // Every bound control starts at its parameter's editor value, which is also its default.
  for (int i = 1; i < 16; ++i)
    if (C(i)->ParamIdx() >= 0)
    {
      EXPECT_EQ(C(i)->GetValue(), plug.GetParam(C(i)->ParamIdx())->GetNormalized()) << i;
      EXPECT_EQ(C(i)->GetDefaultValue(), C(i)->GetValue()) << i;
    }
}

TEST_F(EditorTest, HitOrder)
{
  struct Case
  {
    int x, y, control;
  };
  const Case cases[] = {
    {206, 8, 16},  // the closed panel's target area, first
    {170, 20, 11}, // the Master knob over its meter
    {70, 20, 13},  // the Input knob over its meter
    {120, 120, 3}, // Gain
    {157, 161, 3}, // last pixel inside Gain
    {158, 120, 1}, // Gain's right edge is not Gain's: free background, control 1
    {120, 162, 1}, // nor its bottom edge
    {300, 400, 1}, // free background goes to the preamp control, never the background
    {382, 554, 2}, // the cabinet name
    {476, 569, 2}, {477, 560, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Hit(c.x, c.y), c.control) << c.x << "," << c.y;
}

TEST_F(EditorTest, KnobDragWheelAndDoubleClick)
{
  // Four frame heights of upward drag take a knob through its whole range.
  probe.SetParam(kBass, 0.0);
  gui->SetParameterFromPlug(kBass, 0.0, false);
  Drag(180, 130, -4 * 52, &none); // pixel by pixel, as a mouse moves
  EXPECT_NEAR(C(5)->GetValue(), 1.0, 1e-9);
  EXPECT_NEAR(Plain(kBass), 100.0, 1e-9);
  Drag(180, 130, 52, &none); // down a quarter
  EXPECT_NEAR(Plain(kBass), 75.0, 1e-9);
  Drag(180, 130, -52, &ctrl); // ten times finer
  EXPECT_NEAR(Plain(kBass), 77.5, 1e-9);
  Drag(180, 130, -52, &shift);
  EXPECT_NEAR(Plain(kBass), 80.0, 1e-9);

  gui->OnMouseWheel(180, 130, &none, 3);
  EXPECT_NEAR(Plain(kBass), 83.0, 1e-9);
  gui->OnMouseWheel(180, 130, &ctrl, -10);
  EXPECT_NEAR(Plain(kBass), 82.0, 1e-9);

  DoubleClick(180, 130);
  EXPECT_NEAR(Plain(kBass), 36.0, 1e-9); // its default
  EXPECT_DOUBLE_EQ(probe.Bass(), 36.0 / 50.0);
}

TEST_F(EditorTest, PreampAndCabinetMenus)
{
  Click(400, 560); // the cabinet name opens its menu there
  const IPopupMenu& menu = gui->GetPopupMenu();
  ASSERT_TRUE(menu.IsOpen());
  ASSERT_EQ(menu.NItems(), 3);
  EXPECT_EQ(menu.ItemText(2), "Omblin Cab");
  EXPECT_EQ(menu.CheckedItem(), 0);
  EXPECT_TRUE(menu.GetRECT().B <= 554 || menu.GetRECT().T >= 570); // beside the name, not over it
  const IRECT item = menu.ItemRECT(2);
  Click(item.L + 5, item.T + 5);
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(Plain(kCabinet), 2.0);
  EXPECT_EQ(probe.Cabinet(), 2);

  gui->OnKeyDown(0, 0, IGraphics::kKeyEscape);
  Click(30, 555); // the preamp name
  ASSERT_TRUE(menu.IsOpen());
  gui->OnKeyDown(0, 0, IGraphics::kKeyEscape); // dismissed, nothing chosen
  EXPECT_FALSE(menu.IsOpen());
  DoubleClick(300, 300); // a double click anywhere on the preamp control opens its menu
  ASSERT_TRUE(menu.IsOpen());
  Click(5, 5); // a click elsewhere dismisses it
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(Plain(kPreamp), 0.0);

  // Text-area edges: left and top belong to it, right and bottom do not.
  Click(29, 554);
  EXPECT_TRUE(menu.IsOpen());
  gui->OnKeyDown(0, 0, IGraphics::kKeyEscape);
  Click(109, 560);
  EXPECT_FALSE(menu.IsOpen());
  Click(50, 570);
  EXPECT_FALSE(menu.IsOpen());
}

TEST_F(EditorTest, DoubleClickAnywhereOnANameOpensItsMenuAtItsText)
{
  // The first press of the pair may already have opened the menu (a press on the text)
  // or changed the value (Alt beside it); the second still reaches the control.
  struct Case
  {
    const char* what;
    int x, y;
    IMouseMod* mod;
    int control;
  };
  const Case cases[] = {
    {"preamp text", 40, 560, &none, 1},
    {"preamp text's top left", 29, 554, &none, 1},
    {"free background", 300, 400, &none, 1},
    {"beside the preamp text", 120, 560, &none, 1},
    {"free background with Alt", 300, 400, &alt, 1},
    {"cabinet name", 430, 562, &none, 2},
    {"cabinet name's bottom right", 476, 569, &none, 2},
    {"cabinet name with Alt", 430, 562, &alt, 2},
  };
  const IPopupMenu& menu = gui->GetPopupMenu();
  for (const Case& c : cases)
  {
    gui->OnMouseDown(c.x, c.y, c.mod);
    gui->OnMouseUp(c.x, c.y, c.mod);
    gui->OnMouseDblClick(c.x, c.y, c.mod);
    gui->OnMouseUp(c.x, c.y, c.mod);
    ASSERT_TRUE(menu.IsOpen()) << c.what;
    EXPECT_EQ(menu.GetControl(), C(c.control)) << c.what;
    const IRECT& text = c.control == 1 ? static_cast<IKnobMultiControlText*>(C(1))->GetTextArea()
                                       : static_cast<ICabControl*>(C(2))->GetTextArea();
    EXPECT_EQ(menu.GetRECT().L, text.L) << c.what; // beside its text: there is no room below it
    EXPECT_EQ(menu.GetRECT().B, text.T) << c.what;
    gui->OnKeyDown(0, 0, IGraphics::kKeyEscape);
  }
  EXPECT_EQ(Plain(kPreamp), 0.0);
  EXPECT_EQ(Plain(kCabinet), 0.0);
}

TEST_F(EditorTest, AltClickReturnsToTheDefaultAndDragDoesNothing)
{
  probe.SetParam(kPreamp, 1.0);
  gui->SetParameterFromPlug(kPreamp, 1.0, false);
  Drag(300, 400, -200, &none);
  EXPECT_EQ(Plain(kPreamp), 1.0);
  Click(300, 400); // no Alt: nothing
  EXPECT_EQ(Plain(kPreamp), 1.0);
  Click(300, 400, &alt);
  EXPECT_EQ(Plain(kPreamp), 0.0);
  EXPECT_EQ(probe.PreampModel(), 0);

  // Before the plug-in has given it a value, the default is -1 and Alt-click does nothing.
  const IText text;
  ICabControl loose(&plug, IRECT(0, 0, 100, 20), kCabinet, &text);
  EXPECT_EQ(loose.GetDefaultValue(), -1.0);
  probe.SetParam(kCabinet, 2.0);
  loose.OnMouseDown(50, 50, &alt);
  EXPECT_EQ(Plain(kCabinet), 2.0);
}

TEST_F(EditorTest, PanelToggles)
{
  EXPECT_EQ(Hit(250, 200), 1); // closed: the area under it belongs to what lies beneath
  Click(210, 10);
  EXPECT_EQ(C(16)->GetValue(), 1.0);
  EXPECT_EQ(Hit(250, 200), 16); // open: its whole picture takes the clicks
  EXPECT_EQ(Hit(120, 120), 3);
  Click(250, 200);
  EXPECT_EQ(C(16)->GetValue(), 0.0);
  EXPECT_EQ(Hit(250, 200), 1);
}

TEST_F(EditorTest, MeterFrames)
{
  IBitmap strip = gui->LoadIBitmap(108, "resources/img/vuknob.png", 31);
  MeterProbe meter(&plug, 0, 0, &strip);
  struct Case
  {
    double level;
    int frame;
  };
  for (const Case& c : {Case{0.0, 1}, Case{59.0 / 60.0, 31}, Case{1.0, 31}, Case{0.5, 16}, Case{58.0 / 60.0, 30}})
  {
    meter.SetValueFromPlug(c.level);
    EXPECT_EQ(meter.Frame(), c.frame) << c.level;
  }
  meter.SetValueFromPlug(3.0); // levels above 1 show the last frame
  EXPECT_EQ(meter.GetValue(), 1.0);
}

TEST_F(EditorTest, PreampPictureAndNamesFollowThePlainValue)
{
  gui->OpenWindow();
  const IRECT image(5, 51, 101, 543), preampText(29, 554, 109, 570), cabText(382, 554, 477, 570);
  const auto image0 = Pixels(image), text0 = Pixels(preampText), cab0 = Pixels(cabText);

  probe.SetParam(kPreamp, 0.5); // a fraction a restored state can carry
  C(1)->SetDirty(false);
  EXPECT_EQ(Pixels(image), image0);
  EXPECT_EQ(Pixels(preampText), text0);

  probe.SetParam(kPreamp, 1.0);
  C(1)->SetDirty(false);
  EXPECT_NE(Pixels(image), image0);
  EXPECT_NE(Pixels(preampText), text0);

  probe.SetParam(kCabinet, 2.0);
  C(2)->SetDirty(false);
  EXPECT_NE(Pixels(cabText), cab0);
}

TEST_F(EditorTest, ACabinetChangeDrawsWhatAFullRedrawDraws)
{
  // The name in the 18-pixel font is wider and taller than its control's rectangle.
  const IRECT all(0, 0, gui->Width(), gui->Height());
  const auto fromHost = [this](double cabinet) {
    gui->SetParameterFromPlug(kCabinet, cabinet, false); // as a host control change: the editor first
    probe.SetParam(kCabinet, cabinet);
  };
  struct Case
  {
    const char* how;
    double from, to;
  };
  const Case cases[] = {{"menu", 0, 2}, {"wheel", 2, 1}, {"host", 1, 2}, {"host", 2, 0}, {"menu", 2, 0}};
  gui->OpenWindow();
  for (const Case& c : cases)
  {
    fromHost(c.from);
    gui->OpenWindow(); // everything redrawn
    Pixels(all);
    const std::string how = c.how;
    if (how == "menu")
    {
      Click(430, 562);
      const IRECT item = gui->GetPopupMenu().ItemRECT(static_cast<int>(c.to));
      Click(item.L + 5, item.T + 5);
    }
    else if (how == "wheel")
      gui->OnMouseWheel(430, 562, &none, -30); // from 1.0 to 0.7: the middle entry
    else
      fromHost(c.to);
    ASSERT_EQ(Plain(kCabinet), c.to) << how;
    const std::vector<uint32_t> changed = Pixels(all);
    gui->OpenWindow();
    EXPECT_TRUE(changed == Pixels(all)) << how << " from " << c.from << " to " << c.to;
  }
}

TEST_F(EditorTest, SecondInstanceReadsNoArtwork)
{
  const int read = IGraphics::NumBitmapFilesRead();
  EXPECT_GE(read, 7);
  Droskavel second(IPlugInstanceInfo{});
  EXPECT_EQ(IGraphics::NumBitmapFilesRead(), read);
}
