// The effect type of a real-time (host-native) effect: the kind every effect type of
// this bundle is. Same threading as CEffectType.
//
// The plug-in allocates one per type, configures it and hands it to
// CEffectGroup::AddEffectType.
#pragma once

#include "CEffectType.h"

class CEffectTypeRTAS : public CEffectType
{
public:
  // Identity (type ID, plug-in ID; the maker ID comes from the group) and category code.
  CEffectTypeRTAS(uint32_t typeID, uint32_t plugInID, uint32_t category) : CEffectType(typeID, plugInID, category) {}
};
