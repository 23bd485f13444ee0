/*
 * Tests CEffectType and CEffectTypeRTAS on their own, without a group. Stem formats set the audio
 * channel counts, the sample-rate support feeds the gestalt answer, and the creator hook makes one
 * new process per CreateCDSPProcess call. Hooks in TestProcess count creations and can make the
 * creator fail, so tests that use them call ResetTestHooks first.
 */
#include "CEffectTypeRTAS.h"
#include "EPlugIn_StemFormat.h"
#include "RTASError.h"
#include "TestGroup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Returns the code of a thrown RTASError, or kRTASNoError; other exceptions propagate to the test.
RTASResult CodeOf(const std::function<void()>& call)
{
  try
  {
    call();
  }
  catch (const RTASError& error)
  {
    return error.GetCode();
  }
  return kRTASNoError;
}
} // namespace

TEST(CEffectType, StemFormatsRecordTheirChannelCounts)
{
  // Channel count of a pair, the format it maps to, the channels recorded for it.
  const struct
  {
    int channels;
    int32_t format;
    int recorded;
  } cases[] = {
    {0, ePlugIn_StemFormat_None, 0},  {1, ePlugIn_StemFormat_Mono, 1},  {2, ePlugIn_StemFormat_Stereo, 2},
    {3, ePlugIn_StemFormat_LCR, 3},   {4, ePlugIn_StemFormat_LCRS, 4},  {5, ePlugIn_StemFormat_5dot0, 5},
    {6, ePlugIn_StemFormat_5dot1, 6}, {7, ePlugIn_StemFormat_6dot1, 7}, {8, ePlugIn_StemFormat_7dot1B, 8},
    {9, ePlugIn_StemFormat_None, 0},  {-1, ePlugIn_StemFormat_None, 0},
  };
  // A fresh type per case, so earlier formats cannot leak in. Input and output get the same
  // format, and the third is 0.
  for (const auto& c : cases)
  {
    CEffectTypeRTAS type(kTestTypeID1, kTestPlugInID, kTestCategory);
    type.DefineStemFormats(c.format, c.format, 0);
    EXPECT_EQ(type.GetInputStemFormat(), c.format) << c.channels;
    EXPECT_EQ(type.GetOutputStemFormat(), c.format) << c.channels;
    EXPECT_EQ(type.GetThirdStemFormat(), 0) << c.channels;
    // The named formats give 1 to 8 channels, and None gives 0, for inputs and outputs alike.
    EXPECT_EQ(type.GetNumAudioInputs(), c.recorded) << c.channels;
    EXPECT_EQ(type.GetNumAudioOutputs(), c.recorded) << c.channels;
  }
}

TEST(CEffectType, EveryFormatFromNoneToTwelveIsAccepted)
{
  // -1 and 0 through 12 are all valid. -1 gives no channels; every other format gives between 1
  // and 8.
  for (int32_t format = -1; format <= 12; ++format)
  {
    CEffectTypeRTAS type(kTestTypeID1, kTestPlugInID, kTestCategory);
    EXPECT_EQ(CodeOf([&] { type.DefineStemFormats(format, format, format); }), kRTASNoError) << format;
    const int channels = type.GetNumAudioInputs();
    EXPECT_TRUE(format == -1 ? channels == 0 : channels >= 1 && channels <= 8) << format;
  }
}

TEST(CEffectType, InvalidStemFormatFailsAndChangesNothing)
{
  const struct
  {
    int32_t input, output, third;
  } cases[] = {
    {-2, 0, 0}, {13, 0, 0}, {0, 13, 0}, {0, -2, 0}, {0, 0, 13}, {0, 0, -100}, {1000, 1000, 1000},
  };
  for (const auto& c : cases)
  {
    CEffectTypeRTAS type(kTestTypeID1, kTestPlugInID, kTestCategory);
    // A known good state, stereo in and mono out, that each failing call must leave intact.
    type.DefineStemFormats(ePlugIn_StemFormat_Stereo, ePlugIn_StemFormat_Mono, 0);
    // One out-of-range format among the three rejects the whole call.
    EXPECT_EQ(CodeOf([&] { type.DefineStemFormats(c.input, c.output, c.third); }), kRTASBadArgument)
      << c.input << " " << c.output << " " << c.third;
    EXPECT_EQ(type.GetInputStemFormat(), ePlugIn_StemFormat_Stereo);
    EXPECT_EQ(type.GetOutputStemFormat(), ePlugIn_StemFormat_Mono);
    EXPECT_EQ(type.GetNumAudioInputs(), 2);
    EXPECT_EQ(type.GetNumAudioOutputs(), 1);
  }
}

TEST(CEffectType, SampleRateSupportDefaultsToOneAndIsReplaced)
{
  CEffectTypeRTAS type(kTestTypeID1, kTestPlugInID, kTestCategory);
  // Support starts at 1, and the same value answers the sample-rate gestalt, so replacing it with
  // 6 changes both.
  EXPECT_EQ(type.GetSampleRateSupport(), 1);
  EXPECT_EQ(type.GetGestaltAnswer(kSampleRateGestaltSelector), 1);
  type.DefineSampleRateSupport(6);
  EXPECT_EQ(type.GetSampleRateSupport(), 6);
  EXPECT_EQ(type.GetGestaltAnswer(kSampleRateGestaltSelector), 6);
}

TEST(CEffectType, IdentityNamesAndGestalts)
{
  std::unique_ptr<CountedEffectType> type(NewBundleLikeType(kTestTypeID1, 0, 0));
  EXPECT_EQ(type->GetTypeID(), kTestTypeID1);
  EXPECT_EQ(type->GetPlugInID(), kTestPlugInID);
  EXPECT_EQ(type->GetCategory(), 8192u);
  EXPECT_EQ(type->GetMakerID(), 0u); // no group yet
  EXPECT_EQ(type->GetTypeName(31), "Droskavel");
  // Names are cut to the maximum length, so 3 gives Dro.
  EXPECT_EQ(type->GetTypeName(3), "Dro");
  const struct
  {
    int32_t selector;
    int32_t answer;
  } cases[] = {{8, 1}, {48, 1}, {55, 1}, {14, 0}, {0, 0}, {9, 0}, {-1, 0}};
  for (const auto& c : cases)
  {
    // The bundle-like type answers 1 for 8, 48 and 55, and 0 for the other selectors tried,
    // negative ones included.
    EXPECT_EQ(type->GetGestaltAnswer(c.selector), c.answer) << c.selector;
  }
}

TEST(CEffectType, CreatorIsCalledForEveryProcess)
{
  ResetTestHooks();
  std::unique_ptr<CountedEffectType> type(NewBundleLikeType(kTestTypeID1, 0, 0));
  std::unique_ptr<CEffectProcess> first(type->CreateCDSPProcess());
  std::unique_ptr<CEffectProcess> second(type->CreateCDSPProcess());
  // Two calls make two creator calls and two distinct processes, each a TestProcess.
  EXPECT_EQ(TestProcess::sCreated, 2);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(dynamic_cast<TestProcess*>(first.get()), nullptr);
}

TEST(CEffectType, CreatingWithoutOrWithAFailingCreatorFails)
{
  ResetTestHooks();
  CEffectTypeRTAS bare(kTestTypeID1, kTestPlugInID, kTestCategory);
  // A type with no creator refuses with kRTASWrongState; the delete matters only if a process came
  // back.
  EXPECT_EQ(CodeOf([&] { delete bare.CreateCDSPProcess(); }), kRTASWrongState);

  std::unique_ptr<CountedEffectType> type(NewBundleLikeType(kTestTypeID1, 0, 0));
  TestProcess::sFailure = CreatorFailure::kNull;
  // A creator that returns null becomes kRTASCreateFailed.
  EXPECT_EQ(CodeOf([&] { delete type->CreateCDSPProcess(); }), kRTASCreateFailed);
  TestProcess::sFailure = CreatorFailure::kBadAlloc;
  // std::bad_alloc is not turned into a result code; it passes through.
  EXPECT_THROW(delete type->CreateCDSPProcess(), std::bad_alloc);
  // Restores the hooks so the failure mode does not reach later tests.
  ResetTestHooks();
}
