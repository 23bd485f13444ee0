// One effect type of the group: its identity (type ID, plug-in ID, and the group's
// maker ID), category, names, sample-rate support, stem formats, gestalt selectors and
// the creator of its processes.
//
// The plug-in configures a type on the loading thread during the group's
// initialisation and hands it to CEffectGroup::AddEffectType; from then on the group
// owns it and it does not change. Queries run inside the group-wide critical section.
#pragma once

#include "RTASHostInterface.h"
#include "SFicPlugInChunk.h"

#include <cstdint>
#include <string>
#include <vector>

class CEffectGroup;
class CEffectProcess;

// Creates one process; never returns null (a failure is an exception).
using EffectProcessCreator = CEffectProcess* (*)();

// A type answers this selector with its sample-rate support flags.
constexpr int32_t kSampleRateGestaltSelector = 32;

class CEffectType
{
public:
  virtual ~CEffectType() = default;
  CEffectType(const CEffectType&) = delete;
  CEffectType& operator=(const CEffectType&) = delete;

  // Keeps a copy of the names text. Null fails with kRTASBadArgument.
  void DefineTypeNames(const char* namesText);
  // Replaces the default flags (1).
  void DefineSampleRateSupport(int32_t flags);
  // Keeps the three formats; the input and output formats set the numbers of audio
  // inputs and outputs (0 for none). A format other than -1 and 0 to 12 fails with
  // kRTASBadArgument and changes nothing.
  void DefineStemFormats(int32_t inputFormat, int32_t outputFormat, int32_t thirdFormat);
  // The type answers 1 for the selector.
  virtual void AddGestalt(int32_t selector);
  // Keeps the creator; the data pointer is not kept.
  void AttachEffectProcessCreator(EffectProcessCreator creator, void* data);

  // A new process from the attached creator; the caller owns it. The process is
  // constructed with the group's host settings and sample rate (CNewProcessSettingsScope). Fails with
  // kRTASWrongState without a creator and kRTASCreateFailed when it returns null.
  CEffectProcess* CreateCDSPProcess() const;

  // The type's part of the saved-state routines, run by CEffectGroup's after the
  // group's part, for a process of this type; bufferLength is the host's buffer.
  // GetChunk writes the plug-in ID, the type ID, the chunk ID and an empty name, then
  // asks the process; a record bigger than the buffer is refused (kRTASBadChunk) before
  // the process writes anything. SetChunk and CompareActiveChunk refuse a record with
  // another plug-in ID, or whose total size is below the header or beyond the buffer
  // (kRTASBadChunk), and hand the process the data length. A missing process gives
  // kRTASNoSuchProcess.
  RTASResult GetChunk(int32_t processIndex, uint32_t chunkID, SFicPlugInChunk* chunk, int32_t bufferLength) const;
  RTASResult SetChunk(int32_t processIndex, uint32_t chunkID, const SFicPlugInChunk* chunk,
                      int32_t bufferLength) const;
  RTASResult CompareActiveChunk(int32_t processIndex, const SFicPlugInChunk* chunk, int32_t bufferLength,
                                unsigned char* isEqual) const;

  uint32_t GetTypeID() const { return mTypeID; }
  uint32_t GetPlugInID() const { return mPlugInID; }
  uint32_t GetCategory() const { return mCategory; }
  uint32_t GetMakerID() const; // the owning group's; 0 before the type is added
  const std::string& GetTypeNames() const { return mTypeNames; }
  std::string GetTypeName(std::size_t maxChars) const;
  int32_t GetSampleRateSupport() const { return mSampleRateFlags; }
  int32_t GetInputStemFormat() const { return mStemFormats[0]; }
  int32_t GetOutputStemFormat() const { return mStemFormats[1]; }
  int32_t GetThirdStemFormat() const { return mStemFormats[2]; }
  int GetNumAudioInputs() const { return mNumAudioInputs; }
  int GetNumAudioOutputs() const { return mNumAudioOutputs; }
  bool HasGestalt(int32_t selector) const;
  // 1 for an added selector, the sample-rate flags for kSampleRateGestaltSelector, else 0.
  int32_t GetGestaltAnswer(int32_t selector) const;

  CEffectGroup* GetGroup() const { return mGroup; }   // null before the type is added
  int32_t GetTypeIndex() const { return mTypeIndex; } // -1 before the type is added

protected:
  CEffectType(uint32_t typeID, uint32_t plugInID, uint32_t category);

private:
  friend class CEffectGroup;
  // Run by CEffectGroup::AddEffectType before it takes the type.
  void InitializeType(CEffectGroup& group, int32_t typeIndex);
  // The group's process of that index, null when none.
  CEffectProcess* FindProcess(int32_t processIndex) const;

  uint32_t mTypeID;
  uint32_t mPlugInID;
  uint32_t mCategory;     // category code
  std::string mTypeNames; // names text
  int32_t mSampleRateFlags = 1;
  int32_t mStemFormats[3] = {-1, -1, -1}; // input, output, third
  int mNumAudioInputs = 0;                // channels of the input stem format
  int mNumAudioOutputs = 0;               // channels of the output stem format
  std::vector<int32_t> mGestalts;         // selectors answered 1
  EffectProcessCreator mCreator = nullptr;
  CEffectGroup* mGroup = nullptr; // owner, from AddEffectType on
  int32_t mTypeIndex = -1;        // position in the group's list
};
