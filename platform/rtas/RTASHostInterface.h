/* The C interface between a host and the plug-in bundle.
 *
 * The bundle exports exactly two entries, NewMachOPlugIn and CloseMachOPlugIn; a host
 * that loads it with dlopen resolves those two names and reaches everything else through
 * the table of functions that NewMachOPlugIn hands out.
 *
 * Threads: NewMachOPlugIn and CloseMachOPlugIn run on the thread that loads and unloads
 * the bundle, never at the same time as each other or as any call through the table.
 * Every table call may come from any host thread; each except RenderAudio runs inside
 * the plug-in library's group-wide critical section (a recursive mutex), so those calls
 * are serialised and one may re-enter the bundle from inside another on the same thread.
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
  kRTASBadArgument = -7450,   /* a null pointer, a negative length, an invalid stem format */
  kRTASNoSuchType = -7451,    /* no effect type has that index */
  kRTASWrongState = -7452,    /* not allowed now (already loaded, already initialised, ...) */
  kRTASCreateFailed = -7453,  /* the plug-in produced no group or no process */
  kRTASNotLoaded = -7454,     /* no group: the bundle is not loaded or its load failed */
  kRTASNoSuchControl = -7455, /* the process has no control of that index */
  kRTASNoEditor = -7456,      /* the process offers no editor */
  /* Saved state: a record refused (wrong maker or plug-in ID, a total size below the
   * header or beyond the buffer, a buffer too small for the record) or a chunk ID or
   * position the process does not know. */
  kRTASBadChunk = -7157
};

/* Packs four characters into a four-character code, the first in the most significant byte. */
#define RTAS_FOUR_CHAR_CODE(a, b, c, d) \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
   (uint32_t)(uint8_t)(d))

/* Passed as a type index to ask the group alone. */
#define RTAS_NO_EFFECT_TYPE (-1)

typedef struct RTASEffectTypeInfo
{
  uint32_t typeID;   /* four-character code */
  uint32_t plugInID; /* four-character code, shared by all types of the bundle */
  uint32_t makerID;  /* the group's maker ID, the maker part of the type's identity */
  uint32_t categoryCode;
  int32_t sampleRateFlags;
  int32_t stemFormats[3];  /* input, output, third; -1 is none */
  int32_t numAudioInputs;  /* channels of the input stem format, 0 for none */
  int32_t numAudioOutputs; /* channels of the output stem format, 0 for none */
} RTASEffectTypeInfo;

/* Host settings. A host without variable block lengths is rendered in blocks of
 * RTAS_FIXED_BLOCK_LENGTH frames. */
#define RTAS_FIXED_BLOCK_LENGTH 32
#define RTAS_DEFAULT_SAMPLE_RATE 44100.0 /* Hz: the rate of a host that gives none */
#define RTAS_MAX_BLOCK_LENGTH 65536      /* the largest maximum block length a host may declare */
#define RTAS_MAX_RENDER_FRAMES 1048576   /* the most frames one render call may pass */

/* Control tokens: how a control change made on the plug-in side reaches a host that
 * offers the service. A change is sent as touch, value, release. */
enum
{
  kRTASTokenTouch = 1,
  kRTASTokenValue = 2, /* controlValue carries the new control value */
  kRTASTokenRelease = 3
};

/* Called on the thread that made the change, which may hold the group-wide critical
 * section; it may call back into the bundle on the same thread, and must not wait for
 * another thread that calls into the bundle. controlValue is 0 except for a value token. */
typedef void (*RTASControlTokenProc)(void* user, int32_t processIndex, int32_t token, int32_t controlIndex,
                                     int32_t controlValue);

typedef struct RTASHostSettings
{
  int32_t variableBlockLengths;      /* nonzero: the host renders blocks of any length up to the maximum */
  int32_t maximumBlockLength;        /* frames, 0 to RTAS_MAX_BLOCK_LENGTH; 0 means none reported */
  RTASControlTokenProc controlToken; /* null: no control-token service */
  void* controlTokenUser;            /* handed back to controlToken */
} RTASHostSettings;

/* Control classes. */
enum
{
  kRTASControlOnOff = 1,
  kRTASControlLinear = 2,
  kRTASControlList = 3
};

typedef struct RTASControlInfo
{
  uint32_t controlID;   /* four-character code */
  int32_t controlClass; /* kRTASControlOnOff, kRTASControlLinear or kRTASControlList */
  double minimum;       /* linear: the range; list: 0 and entries - 1; on/off: 0 and 1 */
  double maximum;
  int32_t numListEntries; /* list: the number of texts; otherwise 0 */
  int32_t numSteps;       /* the number of steps offered to the host */
  int32_t defaultValue;   /* the default as a control value */
  int32_t automatable;    /* 1 when the host may automate it */
} RTASControlInfo;

/* Editor. Modifier flags of the mouse entries, any combination. */
enum
{
  kRTASModLeft = 1,  /* left button */
  kRTASModRight = 2, /* right button */
  kRTASModShift = 4,
  kRTASModControl = 8,
  kRTASModAlt = 16, /* Alt (Option) */
  kRTASModAll = 31
};

/* Key codes of EditorKeyDown. */
#define RTAS_KEY_ESCAPE 27
/* How often a host calls EditorIdle while the editor's window is open, per second. */
#define RTAS_EDITOR_IDLE_RATE 25

/* A rectangle of editor pixels; right and bottom are exclusive. */
typedef struct RTASRect
{
  int32_t left, top, right, bottom;
} RTASRect;

#define RTAS_HOST_INTERFACE_VERSION 4u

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

  /* Version 2. */

  /* Host settings for the processes created from now on; each process keeps the
   * settings it was created with. Before the first call: no variable block lengths, no
   * token service. A maximum outside 0..RTAS_MAX_BLOCK_LENGTH fails with
   * kRTASBadArgument. */
  RTASResult (*SetHostSettings)(const RTASHostSettings* settings);

  /* Host controls of a process, indexed from 1; they exist from InitializeProcess on.
   * An index without a control gives kRTASNoSuchControl. */
  RTASResult (*GetNumControls)(int32_t processIndex, int32_t* count);
  RTASResult (*GetControlInfo)(int32_t processIndex, int32_t controlIndex, RTASControlInfo* info);
  /* Written like the group's names; the result is the length. */
  RTASResult (*GetControlName)(int32_t processIndex, int32_t controlIndex, int32_t maxChars, char* name);
  RTASResult (*GetControlValue)(int32_t processIndex, int32_t controlIndex, int32_t* controlValue);
  /* A host control change: stored, then handed to the plug-in (or to the bypass). */
  RTASResult (*SetControlValue)(int32_t processIndex, int32_t controlIndex, int32_t controlValue);
  /* The text of any control value of the control; written like a name. */
  RTASResult (*GetControlValueText)(int32_t processIndex, int32_t controlIndex, int32_t controlValue,
                                    int32_t maxChars, char* text);

  /* Saved state. Chunk positions count from 1. A record is a 56-byte header (total
   * size, version, maker ID, plug-in ID, type ID, chunk ID, name) followed by the data,
   * in native byte order; bufferLength is the length of the host's buffer, which must be
   * aligned to 4 bytes. GetChunk needs a buffer of at least the chunk's size. */
  RTASResult (*GetNumChunks)(int32_t processIndex, int32_t* count);
  RTASResult (*GetIndexedChunkID)(int32_t processIndex, int32_t chunkPosition, uint32_t* chunkID);
  RTASResult (*GetChunkSize)(int32_t processIndex, uint32_t chunkID, int32_t* size);
  RTASResult (*GetChunk)(int32_t processIndex, uint32_t chunkID, void* buffer, int32_t bufferLength);
  RTASResult (*SetChunk)(int32_t processIndex, uint32_t chunkID, const void* buffer, int32_t bufferLength);
  /* isEqual becomes 1 when the record matches the process's current state, else 0. */
  RTASResult (*CompareActiveChunk)(int32_t processIndex, const void* buffer, int32_t bufferLength, int32_t* isEqual);

  /* Goes up whenever the plug-in's state changes by other means than the host's. */
  RTASResult (*GetNumChanges)(int32_t processIndex, int32_t* count);
  /* 1 while the master bypass control holds a value above 0. */
  RTASResult (*GetBypassState)(int32_t processIndex, int32_t* bypassed);

  /* Renders numFrames frames of an initialised process: inputs and outputs hold one
   * channel pointer per audio input and output of the process's effect type. Runs
   * OUTSIDE the critical section, so it may overlap any other call of the table, but not
   * another render of the same process. numFrames above the process's block length is
   * served in slices; 0 renders nothing; below 0 or above RTAS_MAX_RENDER_FRAMES fails
   * with kRTASBadArgument; a process not yet initialised gives kRTASWrongState. */
  RTASResult (*RenderAudio)(int32_t processIndex, const float* const* inputs, float* const* outputs,
                            int32_t numFrames);

  /* Version 3: the editor. It exists from the process's creation to its freeing; the
   * window only decides whether the timer draws. The host calls these on its main
   * thread (inside the critical section, like every entry but RenderAudio), so the
   * editor works while another thread renders. A process without an editor gives
   * kRTASNoEditor. Coordinates are editor pixels, (0, 0) at the top left. */

  RTASResult (*GetEditorSize)(int32_t processIndex, int32_t* width, int32_t* height);
  /* Marks the window open: the next EditorIdle draws the whole editor. Opening an open
   * window redraws it again; closing a closed one does nothing. Closing dismisses the
   * pop-up menu and ends a mouse gesture still held (its control is released). */
  RTASResult (*OpenEditor)(int32_t processIndex);
  RTASResult (*CloseEditor)(int32_t processIndex);
  /* Mouse and keys, only while the window is open (else kRTASWrongState). modifiers:
   * kRTASMod flags; others fail with kRTASBadArgument. A point outside the editor hits
   * nothing, but drags and releases still reach the control that took the mouse-down.
   * A double click stands for the second press of the pair, in place of its
   * EditorMouseDown; its release is an EditorMouseUp. */
  RTASResult (*EditorMouseDown)(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
  RTASResult (*EditorMouseUp)(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
  RTASResult (*EditorMouseDrag)(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
  RTASResult (*EditorMouseDoubleClick)(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
  /* notches: positive turns away from the user (up). */
  RTASResult (*EditorMouseWheel)(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers, int32_t notches);
  /* 1 when the editor used the key, else 0. */
  RTASResult (*EditorKeyDown)(int32_t processIndex, int32_t x, int32_t y, int32_t key);
  /* The timer, RTAS_EDITOR_IDLE_RATE times a second while the window is open: redraws
   * what changed. 1 with the redrawn rectangle, or 0 and an empty rectangle when
   * nothing was drawn (always while the window is closed). */
  RTASResult (*EditorIdle)(int32_t processIndex, RTASRect* redrawn);
  /* Copies the area's pixels (the whole editor when area is null), row by row, as
   * 0xAARRGGBB, into pixels, which holds maxPixels. The result is the number copied.
   * An empty area, one that leaves the editor, or too small a buffer fails with
   * kRTASBadArgument. Before the first draw the pixels are 0. */
  RTASResult (*GetEditorPixels)(int32_t processIndex, const RTASRect* area, uint32_t* pixels, int32_t maxPixels);

  /* Version 4. */

  /* The host's sample rate in Hz for the processes created from now on, like the host
   * settings: each process keeps the rate it was created with and hands it to the
   * plug-in when initialised. Before the first call: RTAS_DEFAULT_SAMPLE_RATE. A rate
   * that is not a finite number above 0 fails with kRTASBadArgument and changes nothing. */
  RTASResult (*SetHostSampleRate)(double sampleRate);
  /* The delay the plug-in adds to its audio, in frames, for the host to make up for;
   * known from the process's creation on. */
  RTASResult (*GetLatency)(int32_t processIndex, int32_t* frames);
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
