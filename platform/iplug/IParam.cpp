/*
 * Maps a parameter between plain values and editor values in 0..1, and supplies its texts. The
 * Init calls set the range, step, shape and display precision. An editor value n gives min +
 * n^shape × range, and GetNormalized inverts this after clamping. Text output prefers a display
 * text registered for the integer value and otherwise formats the number with the precision taken
 * from the step.
 */
#include "IParam.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// Texts live in fixed fields; a longer text is cut rather than written past the field.
void CopyText(char* dst, const char* src)
{
  // kParamTextLength is 32, so at most 31 characters are kept and the field is always terminated.
  std::snprintf(dst, kParamTextLength, "%s", src ? src : "");
}

// Truncation toward zero that stays defined for values no int can hold.
int TruncToInt(double v)
{
  // NaN is the only value not equal to itself; it maps to 0.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
} // namespace

void IParam::SetInitialKind(EParamType kind)
{
  // Only the first Init sets the kind; a later Init of another kind keeps the first.
  if (mType == kTypeNone) mType = kind;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, const char* group, double shape)
{
  SetInitialKind(kTypeDouble);
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mGroup, group);
  // The default is stored as given, before the range is set, with no clamping.
  Set(defaultVal);
  mDefault = defaultVal;
  mMin = minVal;
  // The range is at least one step: min 0, max 0, step 1 gives max 1, which keeps GetNormalized
  // from dividing by zero when the step is positive.
  mMax = std::fmax(maxVal, minVal + step);
  mStep = step;
  mDisplayPrecision = 0;
  // One decimal per power of ten until the step is whole, capped at 6: step 0.5 gives 1, then 5 is
  // whole, so precision 1.
  for (double x = step; x != std::floor(x) && mDisplayPrecision < 6; x *= 10.0) ++mDisplayPrecision;
  SetShape(shape);
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, const char* group)
{
  SetInitialKind(kTypeEnum);
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mGroup, group);
  Set(defaultVal);
  mDefault = defaultVal;
  mMin = 0.0;
  // nEnums 3 gives the range 0..2; fewer than two entries still gives 0..1.
  mMax = nEnums < 2 ? 1.0 : static_cast<double>(nEnums - 1);
  mStep = 1.0;
  mShape = 1.0;
  mDisplayPrecision = 0;
}

void IParam::SetDisplayText(int value, const char* text)
{
  DisplayText entry{value, {}};
  CopyText(entry.text, text);
  mDisplayTexts.push_back(entry);
}

void IParam::SetShape(double shape)
{
  // Zero is ignored because GetNormalized raises to 1 / mShape.
  if (shape != 0.0) mShape = shape;
}

int IParam::Int() const
{
  return TruncToInt(Value());
}

double IParam::GetNonNormalized(double normalizedValue) const
{
  // With shape 2, the editor value 0.5 lands a quarter of the way through the range.
  return mMin + std::pow(normalizedValue, mShape) * (mMax - mMin);
}

void IParam::SetNormalized(double normalizedValue)
{
  double p = GetNonNormalized(normalizedValue);
  // Snapping to the step: an enum over 0..2 with editor value 0.6 gives 1.2, which rounds to 1.
  if (mType != kTypeDouble) p = mStep * std::floor(p / mStep + 0.5);
  // Only the top is clamped here; editor values below 0 are the caller's to avoid.
  Set(std::fmin(p, mMax));
}

double IParam::GetNormalized() const
{
  return GetNormalized(Value());
}

double IParam::GetNormalized(double plainValue) const
{
  // Clamped to the range first, so out-of-range plain values give exactly 0 or 1.
  const double x = plainValue < mMin ? mMin : std::fmin(plainValue, mMax);
  return std::pow((x - mMin) / (mMax - mMin), 1.0 / mShape);
}

void IParam::GetDisplayForHost(double value, bool normalized, char* rDisplay, bool withDisplayText, int size) const
{
  if (size <= 0) return;
  if (normalized) value = GetNonNormalized(value);

  if (withDisplayText)
  {
    // Display texts are looked up by the value truncated toward zero, so 1.9 finds the text for 1.
    const char* text = GetDisplayText(TruncToInt(value));
    if (text[0] != '\0')
    {
      std::snprintf(rDisplay, static_cast<size_t>(size), "%s", text);
      return;
    }
  }

  // Negation applies only to the number, never to a display text.
  if (mNegateDisplay) value = -value;
  if (mDisplayPrecision > 0)
    std::snprintf(rDisplay, static_cast<size_t>(size), "%.*f", mDisplayPrecision, value);
  else
    std::snprintf(rDisplay, static_cast<size_t>(size), "%d", TruncToInt(value));
}

const char* IParam::GetLabelForHost() const
{
  // The label is left out whenever the current value shows a display text, so the host does not
  // append a unit to a word.
  return GetDisplayText(Int())[0] != '\0' ? "" : mLabel;
}

const char* IParam::GetDisplayTextAtIdx(int idx, int* value) const
{
  if (idx < 0 || idx >= GetNDisplayTexts()) return "";
  if (value) *value = mDisplayTexts[idx].value;
  return mDisplayTexts[idx].text;
}

const char* IParam::GetDisplayText(int value) const
{
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.value == value) return entry.text;
  return "";
}
