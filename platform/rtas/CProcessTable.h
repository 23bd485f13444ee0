// The library's live processes by index. Indices count up from 0 and are never reused,
// so a stale index from the host finds nothing rather than another instance.
// Not thread-safe: used inside the group-wide critical section only.
#pragma once

#include "CEffectProcess.h"

#include <cstdint>
#include <map>
#include <memory>

class CProcessTable
{
public:
  CProcessTable() = default;
  CProcessTable(const CProcessTable&) = delete;
  CProcessTable& operator=(const CProcessTable&) = delete;

  // Takes ownership, gives the process its index and type, and returns the index.
  // On failure the process is deleted.
  int32_t Adopt(std::unique_ptr<CEffectProcess> process, const CEffectType& type);
  // Fails with kRTASNoSuchProcess.
  CEffectProcess& Find(int32_t index) const;
  // Fails with kRTASNoSuchProcess. The process leaves the table before it is deleted.
  void Free(int32_t index);
  void FreeAll();

  std::size_t GetCount() const { return mProcesses.size(); }

private:
  std::map<int32_t, std::unique_ptr<CEffectProcess>> mProcesses;
  int32_t mNextIndex = 0; // index of the next process adopted
};
