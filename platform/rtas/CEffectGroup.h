// The process group of an effect bundle: maker and plug-in names, maker ID, version,
// the group's gestalt selectors and its effect types.
//
// Threads: configured on the loading thread (construction, then Initialize, which runs
// CreateEffectTypes), fixed afterwards; queries run inside the group-wide critical
// section.
//
// The framework derives its group from this class: its constructor configures the
// names, IDs, version and group gestalts; it overrides CreateEffectTypes to register
// the types with AddEffectType; and its Initialize override runs this Initialize, then
// registers its editor view factory.
#pragma once

#include "CDSPProcessGroup.h"
#include "CEffectType.h"
#include "RTASHostInterface.h"
#include "SFicPlugInChunk.h"

#include <cstdint>
#include <string>
#include <vector>

class CEffectGroup : public CDSPProcessGroup
{
public:
  // An empty group: empty names, maker ID 0, version 0, no gestalts, no effect types.
  CEffectGroup() = default;

  // Keep copies of the texts. Null fails with kRTASBadArgument.
  void DefineManufacturerNamesAndID(const char* namesText, uint32_t makerID);
  void DefinePlugInNamesAndVersion(const char* namesText, uint32_t version);
  // The group answers 1 for the selector, whichever effect type a query names.
  void AddGestalt(int32_t selector);

  // Takes ownership of the type in every case, initialises it and appends it. Allowed
  // only while CreateEffectTypes runs; otherwise fails with kRTASWrongState and the
  // type is deleted. Null fails with kRTASBadArgument.
  void AddEffectType(CEffectType* type);

  uint32_t GetMakerID() const { return mMakerID; }
  uint32_t GetVersion() const { return mVersion; }
  std::string GetMakerName(std::size_t maxChars) const;
  std::string GetPlugInName(std::size_t maxChars) const;
  int32_t GetNumEffectTypes() const { return GetNumProcessTypes(); }
  CEffectType* GetEffectType(int32_t index) const { return GetProcessType(index); }
  // The group's selectors first (1), then the type's answer; 0 without a type.
  int32_t GetGestalt(int32_t selector, const CEffectType* type) const;

  // Saved-state records of a process, in a host buffer of bufferLength bytes; the
  // group's part, followed by the process's type's (CEffectType) and the process's.
  // A buffer that cannot hold the header is refused (kRTASBadChunk) before anything is
  // written or read. GetChunk writes the version and the maker ID. SetChunk and
  // CompareActiveChunk refuse a record whose total size is below the header or beyond
  // the buffer, or whose maker ID is not the group's (kRTASBadChunk). The header is
  // written and tested before the process is looked up: a missing process gives
  // kRTASNoSuchProcess only for a header that passes.
  RTASResult GetChunk(int32_t processIndex, uint32_t chunkID, SFicPlugInChunk* chunk, int32_t bufferLength);
  RTASResult SetChunk(int32_t processIndex, uint32_t chunkID, const SFicPlugInChunk* chunk, int32_t bufferLength);
  RTASResult CompareActiveChunk(int32_t processIndex, const SFicPlugInChunk* chunk, int32_t bufferLength,
                                unsigned char* isEqual);

protected:
  // Registers the bundle's effect types; runs once, in the middle of Initialize.
  virtual void CreateEffectTypes() = 0;
  void CreateProcessTypeObjects() override { CreateEffectTypes(); }

private:
  // The type whose part of the saved-state routines serves the process of that index:
  // its own, or the first type when there is no such process (that part then writes or
  // tests the header before it answers kRTASNoSuchProcess); null without types.
  const CEffectType* TypeForChunk(int32_t processIndex);

  std::string mMakerNames;  // names text
  uint32_t mMakerID = 0;    // four-character code
  std::string mPlugInNames; // names text
  uint32_t mVersion = 0;
  std::vector<int32_t> mGestalts; // selectors answered 1 for every type
};
