#include "BundleHost.h"

#include <cmath>

namespace
{
constexpr int32_t kWidth = 541, kHeight = 580;
constexpr int32_t kGainControl = 2, kPreampControl = 12, kCabinetControl = 13;
constexpr int kGain = 0, kPreamp = 10, kCabinet = 11;
constexpr uint32_t kLeft = kRTASModLeft;

// A host with a control-token service that records the tokens and answers none, so
// the plain values stay as the editor set them.
class BundleEditor : public BundleHost
{
protected:
  void SetUp() override
  {
    BundleHost::SetUp();
    RTASHostSettings settings{1, 512, &BundleEditor::Token, this};
    ASSERT_EQ(api->SetHostSettings(&settings), kRTASNoError);
    process = NewInstance();
  }
  static void Token(void* user, int32_t, int32_t token, int32_t control, int32_t value)
  {
    static_cast<BundleEditor*>(user)->tokens.push_back({token, control, value});
  }
  struct TokenRecord
  {
    int32_t token, control, value;
  };
  std::vector<TokenRecord> tokens;
  int32_t process = -1;

  void Click(int32_t x, int32_t y, uint32_t mods = kLeft)
  {
    ASSERT_EQ(api->EditorMouseDown(process, x, y, mods), kRTASNoError);
    ASSERT_EQ(api->EditorMouseUp(process, x, y, mods), kRTASNoError);
  }
  // Redraws what changed; the rectangle, empty when nothing was drawn.
  RTASRect Idle()
  {
    RTASRect r{-1, -1, -1, -1};
    const RTASResult drawn = api->EditorIdle(process, &r);
    EXPECT_TRUE(drawn == 0 || drawn == 1) << drawn;
    return r;
  }
  std::vector<uint32_t> Pixels(RTASRect area)
  {
    std::vector<uint32_t> out(static_cast<size_t>((area.right - area.left) * (area.bottom - area.top)));
    EXPECT_EQ(api->GetEditorPixels(process, &area, out.data(), static_cast<int32_t>(out.size())),
              static_cast<RTASResult>(out.size()));
    return out;
  }
  // The token kinds that reached the host for one control, in order.
  std::vector<int32_t> TokensOf(int32_t control)
  {
    std::vector<int32_t> kinds;
    for (const TokenRecord& t : tokens)
      if (t.control == control) kinds.push_back(t.token);
    return kinds;
  }
};

bool Contains(const RTASRect& outer, const RTASRect& inner)
{
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
    outer.bottom >= inner.bottom;
}

const RTASRect kGainKnob{106, 110, 158, 162};
const RTASRect kInputMeter{66, 13, 106, 53};
const RTASRect kCabinetName{382, 554, 477, 570};
} // namespace

TEST_F(BundleEditor, OpeningDrawsTheWholeEditorThenOnlyWhatChanges)
{
  int32_t w = 0, h = 0;
  ASSERT_EQ(api->GetEditorSize(process, &w, &h), kRTASNoError);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);

  // Nothing is drawn before the window opens.
  RTASRect r = Idle();
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  std::vector<uint32_t> all(kWidth * kHeight, 7u);
  ASSERT_EQ(api->GetEditorPixels(process, nullptr, all.data(), kWidth * kHeight), kWidth * kHeight);
  EXPECT_EQ(all, std::vector<uint32_t>(kWidth * kHeight, 0u));

  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  r = Idle();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, kWidth);
  EXPECT_EQ(r.bottom, kHeight);
  ASSERT_EQ(api->GetEditorPixels(process, nullptr, all.data(), kWidth * kHeight), kWidth * kHeight);
  int opaque = 0;
  for (uint32_t p : all) opaque += (p >> 24) == 0xFF;
  EXPECT_EQ(opaque, kWidth * kHeight); // the background is copied opaque under everything
  r = Idle();
  EXPECT_EQ(r.right, 0); // nothing changed since
  const std::vector<uint32_t> gainAtDefault = Pixels(kGainKnob);

  // A host change while the window is closed is drawn when it opens again.
  ASSERT_EQ(api->CloseEditor(process), kRTASNoError);
  ASSERT_EQ(api->SetControlValue(process, kGainControl, 2147483647), kRTASNoError);
  EXPECT_EQ(Idle().right, 0);
  EXPECT_EQ(Pixels(kGainKnob), gainAtDefault);
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  r = Idle();
  EXPECT_EQ(r.right, kWidth);
  EXPECT_NE(Pixels(kGainKnob), gainAtDefault);
}

TEST_F(BundleEditor, DragOnAKnobIsOneGestureThatChangesItsParameter)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  Idle();
  const double before = Plain(process, kGain);
  EXPECT_EQ(before, 28.22);

  ASSERT_EQ(api->EditorMouseDown(process, 132, 136, kLeft), kRTASNoError);
  EXPECT_EQ(TokensOf(kGainControl), std::vector<int32_t>{kRTASTokenTouch});
  // One knob frame height (52 pixels) upward is a quarter of the editor range.
  ASSERT_EQ(api->EditorMouseDrag(process, 132, 84, kLeft), kRTASNoError);
  ASSERT_EQ(api->EditorMouseUp(process, 132, 84, kLeft), kRTASNoError);
  const std::vector<int32_t> gesture = {kRTASTokenTouch, kRTASTokenTouch, kRTASTokenValue, kRTASTokenRelease,
                                        kRTASTokenRelease};
  EXPECT_EQ(TokensOf(kGainControl), gesture);
  EXPECT_EQ(tokens.size(), gesture.size()); // no other control heard of it

  const double v0 = std::pow((28.22 - 1.8) / (100.0 - 1.8), 1.0 / 2.0);
  const double after = 1.8 + std::pow(v0 + 0.25, 2.0) * (100.0 - 1.8);
  EXPECT_EQ(Plain(process, kGain), after);
  EXPECT_GT(after, before);
  int32_t value = 0;
  ASSERT_EQ(api->GetControlValue(process, kGainControl, &value), kRTASNoError);
  EXPECT_EQ(value, tokens[2].value); // the host control holds what was sent

  // The knob is redrawn, and only what changed.
  const RTASRect r = Idle();
  EXPECT_TRUE(Contains(r, kGainKnob));
  EXPECT_LT(r.right - r.left, kWidth);
}

TEST_F(BundleEditor, ClosingTheWindowEndsAHeldGesture)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  ASSERT_EQ(api->EditorMouseDown(process, 132, 136, kLeft), kRTASNoError);
  ASSERT_EQ(api->CloseEditor(process), kRTASNoError);
  EXPECT_EQ(TokensOf(kGainControl), (std::vector<int32_t>{kRTASTokenTouch, kRTASTokenRelease}));
  // Input while closed is refused and changes nothing.
  EXPECT_EQ(api->EditorMouseDrag(process, 132, 20, kLeft), kRTASWrongState);
  EXPECT_EQ(api->EditorMouseUp(process, 132, 20, kLeft), kRTASWrongState);
  EXPECT_EQ(Plain(process, kGain), 28.22);
  EXPECT_EQ(tokens.size(), 2u);
}

TEST_F(BundleEditor, WheelOverFreeBackgroundMovesThePreamp)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  // One notch: the control's value becomes 0.01, which snaps to the first preamp.
  ASSERT_EQ(api->EditorMouseWheel(process, 300, 400, 0, 1), kRTASNoError);
  EXPECT_EQ(Plain(process, kPreamp), 0.0);
  EXPECT_EQ(TokensOf(kPreampControl),
            (std::vector<int32_t>{kRTASTokenTouch, kRTASTokenValue, kRTASTokenRelease})); // no mouse gesture
  EXPECT_EQ(tokens[1].value, -2147483647 - 1);                                            // "Vorgal"
  ASSERT_EQ(api->EditorMouseWheel(process, 300, 400, 0, 48), kRTASNoError);
  EXPECT_EQ(Plain(process, kPreamp), 0.0); // 0.49
  ASSERT_EQ(api->EditorMouseWheel(process, 300, 400, 0, 2), kRTASNoError);
  EXPECT_EQ(Plain(process, kPreamp), 1.0); // 0.51: "Tessik"
  // With Control or Shift a notch is 0.001.
  ASSERT_EQ(api->EditorMouseWheel(process, 300, 400, kRTASModControl, -5), kRTASNoError);
  EXPECT_EQ(Plain(process, kPreamp), 1.0); // 0.505
  ASSERT_EQ(api->EditorMouseWheel(process, 300, 400, kRTASModShift, -10), kRTASNoError);
  EXPECT_EQ(Plain(process, kPreamp), 0.0); // 0.495
}

TEST_F(BundleEditor, CabinetMenuChoosesTheThirdEntry)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  Idle();
  const std::vector<uint32_t> name0 = Pixels(kCabinetName);
  Click(430, 562);
  EXPECT_EQ(TokensOf(kCabinetControl), (std::vector<int32_t>{kRTASTokenTouch, kRTASTokenRelease}));
  // The menu has no room below the name: its three 20-pixel entries open above it.
  const RTASRect menu{382, 494, 477, 554};
  EXPECT_TRUE(Contains(Idle(), menu));
  tokens.clear();
  Click(430, 544);
  EXPECT_EQ(Plain(process, kCabinet), 2.0);
  EXPECT_EQ(TokensOf(kCabinetControl), (std::vector<int32_t>{kRTASTokenTouch, kRTASTokenValue, kRTASTokenRelease}));
  Idle();
  EXPECT_NE(Pixels(kCabinetName), name0); // "Omblin Cab" now

  // Escape closes an open menu and is used; without a menu it is not.
  EXPECT_EQ(api->EditorKeyDown(process, 0, 0, RTAS_KEY_ESCAPE), 0);
  ASSERT_EQ(api->EditorMouseDoubleClick(process, 300, 300, kLeft), kRTASNoError); // the preamp's menu
  ASSERT_EQ(api->EditorMouseUp(process, 300, 300, kLeft), kRTASNoError);
  EXPECT_EQ(api->EditorKeyDown(process, 0, 0, RTAS_KEY_ESCAPE), 1);
  EXPECT_EQ(api->EditorKeyDown(process, 0, 0, RTAS_KEY_ESCAPE), 0);
  EXPECT_EQ(Plain(process, kPreamp), 0.0);
}

TEST_F(BundleEditor, KnobPixelsFollowItsParameter)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  ASSERT_EQ(api->SetControlValue(process, kGainControl, -2147483647 - 1), kRTASNoError);
  Idle();
  const std::vector<uint32_t> atMinimum = Pixels(kGainKnob);
  ASSERT_EQ(api->SetControlValue(process, kGainControl, 2147483647), kRTASNoError);
  EXPECT_TRUE(Contains(Idle(), kGainKnob));
  const std::vector<uint32_t> atMaximum = Pixels(kGainKnob);
  EXPECT_NE(atMinimum, atMaximum);
  ASSERT_EQ(api->SetControlValue(process, kGainControl, -2147483647 - 1), kRTASNoError);
  Idle();
  EXPECT_EQ(Pixels(kGainKnob), atMinimum); // the same value draws the same picture
}

TEST_F(BundleEditor, MetersMoveWhileAudioRenders)
{
  ASSERT_EQ(api->OpenEditor(process), kRTASNoError);
  Idle();
  const std::vector<uint32_t> silent = Pixels(kInputMeter);
  std::vector<float> in(512), out(512);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.8f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  const float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  for (int block = 0; block < 20; ++block) ASSERT_EQ(api->RenderAudio(process, ins, outs, 512), kRTASNoError);
  EXPECT_TRUE(Contains(Idle(), kInputMeter));
  EXPECT_NE(Pixels(kInputMeter), silent);
}
