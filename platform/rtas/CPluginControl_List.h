// A host control that picks one of a list of texts; each text is a names text.
// Same threading as CPluginControl.
#pragma once

#include "CPluginControl.h"

#include <string>
#include <vector>

class CPluginControl_List : public CPluginControl
{
public:
  // An empty list fails with kRTASBadArgument. The default index is limited to the list.
  CPluginControl_List(uint32_t id, const char* namesText, std::vector<std::string> texts, int32_t defaultIndex,
                      bool automatable);

  int32_t GetControlClass() const override;
  double GetMinimum() const override { return 0.0; }
  double GetMaximum() const override { return GetMaximumIndex(); }
  int32_t GetNumSteps() const override { return GetNumEntries(); }
  std::string GetValueString(int32_t controlValue, std::size_t maxChars) const override;

  int32_t GetNumEntries() const { return static_cast<int32_t>(mTexts.size()); }
  // The list index a control value stands for.
  int32_t GetIndex(int32_t controlValue) const;

private:
  int32_t GetMaximumIndex() const { return GetNumEntries() - 1; }

  std::vector<std::string> mTexts; // names texts, in list order
};
