#include "Registration.h"

#include "CEffectTypeRTAS.h"
#include "DroskavelConfig.h"
#include "IPlugGroup.h"
#include "IPlugProcess.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
const uint32_t PLUG_TYPE_IDS[] = {MakeFourCharCode("EFN1"), MakeFourCharCode("EFN2")};
constexpr int kNumTypeIDs = sizeof(PLUG_TYPE_IDS) / sizeof(PLUG_TYPE_IDS[0]);

// What the bundle tells the host through gestalt selectors, each answered 1. The library
// acts on none of them; they are for the host.
constexpr int32_t kGestaltRegistrationCacheable = 14; // nothing registered depends on the host or an earlier load
constexpr int32_t kGestaltCanBypass = 8;              // an instance follows the host's master bypass
constexpr int32_t kGestaltVariableBlockLengths = 48;  // a render call may take the host's block length
constexpr int32_t kGestaltDelayCompensation = 55;     // the host may compensate the latency an instance reports

constexpr int32_t kTypeGestalts[] = {kGestaltCanBypass, kGestaltVariableBlockLengths, kGestaltDelayCompensation};
// The sample-rate support flags: any rate the host runs at (the filters stay designed for 44100 Hz).
constexpr int32_t kSampleRatesAny = 6;

CEffectProcess* NewProcessRTAS()
{
  return new IPlugProcessRTAS(PLUG_UNIQUE_ID);
}
} // namespace

uint32_t CategoryCode(const char* category)
{
  static const struct
  {
    const char* text;
    uint32_t code;
  } kCategories[] = {
    {"None", 0},         {"EQ", 1},          {"Dynamics", 2},  {"PitchShift", 4},       {"Reverb", 8},
    {"Delay", 16},       {"Modulation", 32}, {"Harmonic", 64}, {"NoiseReduction", 128}, {"Dither", 256},
    {"SoundField", 512},
  };
  for (const auto& c : kCategories)
    if (std::strcmp(category, c.text) == 0) return c.code;
  return 0x2000;
}

int32_t StemFormatForChannels(int channels)
{
  static const int32_t kFormats[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};
  return channels >= 0 && channels <= 8 ? kFormats[channels] : -1;
}

int RegisterEffectTypes(CEffectGroup& group, const char* channelIO, const char* category)
{
  const uint32_t categoryCode = CategoryCode(category);
  int count = 0;
  for (const char* p = channelIO; p;)
  {
    int nIn = 0, nOut = 0;
    // More pairs than type IDs cannot be told apart by the host; they are passed over.
    if (std::sscanf(p, "%d-%d", &nIn, &nOut) == 2 && count < kNumTypeIDs)
    {
      auto type = std::make_unique<CEffectTypeRTAS>(PLUG_TYPE_IDS[count], PLUG_UNIQUE_ID, categoryCode);
      type->DefineTypeNames(PLUG_NAMES);
      type->DefineSampleRateSupport(kSampleRatesAny);
      type->DefineStemFormats(StemFormatForChannels(nIn), StemFormatForChannels(nOut), 0);
      for (int32_t selector : kTypeGestalts) type->AddGestalt(selector);
      type->AttachEffectProcessCreator(NewProcessRTAS, nullptr);
      group.AddEffectType(type.release());
      ++count;
    }
    p = std::strstr(p, " ");
    if (p) ++p;
  }
  return count;
}

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
  return new IPlugGroup();
}

IPlugGroup::IPlugGroup()
{
  DefineManufacturerNamesAndID(PLUG_MFR, PLUG_MFR_ID);
  DefinePlugInNamesAndVersion(PLUG_NAMES, PLUG_GROUP_VERSION);
  AddGestalt(kGestaltRegistrationCacheable);
}

void IPlugGroup::CreateEffectTypes()
{
  RegisterEffectTypes(*this, PLUG_CHANNEL_IO, PLUG_CATEGORY);
}
