/* The C interface between a host and the plug-in bundle.
 *
 * The bundle exports exactly two entries, NewMachOPlugIn and CloseMachOPlugIn; a host
 * that loads it with dlopen resolves those two names and reaches everything else through
 * the table of functions that NewMachOPlugIn hands out.
 *
 * Threads: NewMachOPlugIn and CloseMachOPlugIn run on the thread that loads and unloads
 * the bundle, never at the same time as each other or as any call through the table.
 * Every table call may come from any host thread; each runs inside the plug-in library's
 * group-wide critical section (a recursive mutex), so table calls are serialised and one
 * may re-enter the bundle from inside another on the same thread.
 *
 * Results: a negative RTASResult is a failure code (below); zero or above is success,
 * and for some calls carries a value (a process index, a name length).
 */
#ifndef RTAS_HOST_INTERFACE_H
#define RTAS_HOST_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t RTASResult;

enum
{
  kRTASNoError = 0,
  kRTASNoSuchProcess = -7126,    /* no live process has that index */
  kRTASUnknownException = -7401, /* the bundle failed for a reason of its own */
  kRTASOutOfMemory = -9006,      /* memory ran out */
  /* The library's own codes. */
  kRTASBadArgument = -7450,      /* a null pointer, a negative length, an invalid stem format */
  kRTASNoSuchType = -7451,       /* no effect type has that index */
  kRTASWrongState = -7452,       /* not allowed now (already loaded, already initialised, ...) */
  kRTASCreateFailed = -7453,     /* the plug-in produced no group or no process */
  kRTASNotLoaded = -7454         /* no group: the bundle is not loaded or its load failed */
};

/* Packs four characters into a four-character code, the first in the most significant byte. */
#define RTAS_FOUR_CHAR_CODE(a, b, c, d) \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

/* Passed as a type index to ask the group alone. */
#define RTAS_NO_EFFECT_TYPE (-1)

typedef struct RTASEffectTypeInfo
{
  uint32_t typeID;          /* four-character code */
  uint32_t plugInID;        /* four-character code, shared by all types of the bundle */
  uint32_t makerID;         /* the group's maker ID, the maker part of the type's identity */
  uint32_t categoryCode;
  int32_t sampleRateFlags;
  int32_t stemFormats[3];   /* input, output, third; -1 is none */
  int32_t numAudioInputs;   /* channels of the input stem format, 0 for none */
  int32_t numAudioOutputs;  /* channels of the output stem format, 0 for none */
} RTASEffectTypeInfo;

#define RTAS_HOST_INTERFACE_VERSION 1u

/* The table grows only at its end; a host uses an entry only when structSize covers it
 * (RTAS_HOST_INTERFACE_HAS). */
typedef struct RTASHostInterface
{
  uint32_t structSize; /* sizeof the table the bundle was built with */
  uint32_t version;    /* RTAS_HOST_INTERFACE_VERSION the bundle was built with */

  /* Group. A name is written to name[0..maxChars] zero-terminated (maxChars + 1 bytes);
   * the result is its length. */
  RTASResult (*GetMakerName)(int32_t maxChars, char* name);
  RTASResult (*GetMakerID)(uint32_t* makerID);
  RTASResult (*GetPlugInName)(int32_t maxChars, char* name);
  RTASResult (*GetVersion)(uint32_t* version);
  /* 1 for a selector added to the group or to the type, consulting the group first;
   * typeIndex RTAS_NO_EFFECT_TYPE asks the group alone. */
  RTASResult (*GetGestalt)(int32_t typeIndex, int32_t selector, int32_t* answer);

  /* Effect types, indexed from 0 in the order of registration. */
  RTASResult (*GetNumEffectTypes)(int32_t* count);
  RTASResult (*GetEffectTypeInfo)(int32_t typeIndex, RTASEffectTypeInfo* info);
  RTASResult (*GetEffectTypeName)(int32_t typeIndex, int32_t maxChars, char* name);

  /* Processes, one per instance. CreateProcess returns the new process's index (0 or
   * above, never reused while the bundle is loaded); the process then awaits
   * InitializeProcess, once, before anything else is asked of it. */
  RTASResult (*CreateProcess)(int32_t typeIndex);
  RTASResult (*InitializeProcess)(int32_t processIndex);
  RTASResult (*FreeProcess)(int32_t processIndex);

  /* Reserved growth, appended in later versions in this order: host controls; chunks
   * (count, ID, size, get, set, compare); render with bypass (called outside the
   * critical section); editor. */
} RTASHostInterface;

#define RTAS_HOST_INTERFACE_HAS(table, entry) \
  ((table)->structSize >= offsetof(RTASHostInterface, entry) + sizeof((table)->entry))

#if defined(__GNUC__)
#define RTAS_EXPORT __attribute__((visibility("default")))
#else
#define RTAS_EXPORT
#endif

/* Creates and initialises the plug-in's process group and hands out the table, which
 * stays valid until CloseMachOPlugIn. Fails (negative) when already loaded or when the
 * plug-in fails; nothing stays loaded then. */
RTAS_EXPORT RTASResult NewMachOPlugIn(const RTASHostInterface** hostInterface);
/* Frees every process left, then deletes the group with its effect types. */
RTAS_EXPORT RTASResult CloseMachOPlugIn(void);

typedef RTASResult (*RTASNewMachOPlugInProc)(const RTASHostInterface** hostInterface);
typedef RTASResult (*RTASCloseMachOPlugInProc)(void);

#ifdef __cplusplus
}
#endif

#endif
