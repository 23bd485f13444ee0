// The library's live processes by index. Indices count up from 0 and are never reused,
// so a stale index from the host finds nothing rather than another instance.
//
// Threads: changed (Adopt, Free) and searched (Find, Lookup) inside the group-wide
// critical section. Share may run at the same time on the render thread, which holds
// no critical section: the map has a small lock of its own, held only for the look-up,
// and a shared process stays alive until the render lets it go, even when the host
// frees it meanwhile (it is then deleted on the render thread).
#pragma once

#include "CEffectProcess.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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
  // Null when there is no such process.
  CEffectProcess* Lookup(int32_t index) const;
  // For the render thread: null when there is no such process.
  std::shared_ptr<CEffectProcess> Share(int32_t index) const;
  // Fails with kRTASNoSuchProcess. The process leaves the table before it is deleted.
  void Free(int32_t index);
  void FreeAll();

  std::size_t GetCount() const;

private:
  mutable std::mutex mMapMutex; // guards mProcesses against Share on the render thread
  std::map<int32_t, std::shared_ptr<CEffectProcess>> mProcesses;
  int32_t mNextIndex = 0; // index of the next process adopted
};
