// One plug-in parameter: a plain value in its own unit, its range, step, shape,
// texts and display texts. Kind, range and texts are set at construction and never
// change after; the plain value is written under the plug-in mutex and read by the
// audio thread and the editor, so it is atomic.
#pragma once

#include <atomic>
#include <vector>

constexpr int kParamTextLength = 32;     // name, label, group and display texts, with the terminator
constexpr int kMaxParamDisplayLen = 128; // a value's text as the framework formats it

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4,
  };

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", const char* group = "");
  void SetDisplayText(int value, const char* text);
  void SetShape(double shape);

  // Plain value, as the owner stores it; callers clamp.
  void Set(double value) { mValue.store(value, std::memory_order_relaxed); }
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const;

  // Editor value (0..1) to plain value: shaped, snapped for all but doubles, at most the maximum.
  void SetNormalized(double normalizedValue);
  double GetNormalized() const;
  double GetNormalized(double plainValue) const;
  // Plain value from an editor value, without snapping.
  double GetNonNormalized(double normalizedValue) const;

  // Text of a value: its display text where one exists (and is wanted), else the
  // number. Writes at most `size` bytes including the terminator.
  void GetDisplayForHost(double value, bool normalized, char* rDisplay, bool withDisplayText = true,
                         int size = kMaxParamDisplayLen) const;
  void GetDisplayForHost(char* rDisplay, bool withDisplayText = true) const
  {
    GetDisplayForHost(Value(), false, rDisplay, withDisplayText);
  }

  const char* GetNameForHost() const { return mName; }
  const char* GetLabelForHost() const;
  const char* GetGroupForHost() const { return mGroup; }
  int GetNDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayTextAtIdx(int idx, int* value = nullptr) const;
  const char* GetDisplayText(int value) const;

  EParamType Type() const { return mType; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  double GetDefault() const { return mDefault; }
  int GetPrecision() const { return mDisplayPrecision; }
  bool GetCanAutomate() const { return mCanAutomate; }
  bool GetNegateDisplay() const { return mNegateDisplay; }

private:
  struct DisplayText
  {
    int value;
    char text[kParamTextLength];
  };

  void SetInitialKind(EParamType kind);

  EParamType mType = kTypeNone;
  std::atomic<double> mValue{0.0}; // plain value, in the parameter's unit
  double mMin = 0.0, mMax = 1.0;   // range
  double mStep = 1.0;              // value grid; fixes the display precision
  double mShape = 1.0;             // exponent between plain and editor values
  double mDefault = 0.0;           // plain value at the end of construction
  int mDisplayPrecision = 0;       // decimals shown
  char mName[kParamTextLength] = "";
  char mLabel[kParamTextLength] = "";
  char mGroup[kParamTextLength] = "";
  bool mNegateDisplay = false;
  bool mCanAutomate = true;
  std::vector<DisplayText> mDisplayTexts; // in the order added
};
