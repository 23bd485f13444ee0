/*
 * Hosts one LV2 plug-in through lilv for the benchmarks. The constructor finds the plug-in by URI
 * and instantiates it with a URID map, a worker scheduler that runs jobs at once, and block-length
 * and sample-rate options. It then connects every port to buffers held in Impl and activates the
 * instance. Run processes one block of at most maxBlock frames per call. Impl is the state the
 * plug-in's callbacks reach through their handles, and the destructor frees the instance before
 * Impl goes away.
 */
#include "Lv2Peer.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench
{
namespace
{
constexpr uint32_t kAtomCapacity = 8192; // bytes of each atom port's buffer
constexpr int kMaxResponses = 64;        // worker replies held until the end of a run
constexpr uint32_t kMaxResponseBytes = 4096;
} // namespace

struct Lv2Peer::Impl
{
  LilvWorld* world = nullptr;
  const LilvPlugin* plugin = nullptr;
  LilvInstance* instance = nullptr;
  const LV2_Worker_Interface* worker = nullptr;

  std::vector<std::string> uris; // URID n is uris[n − 1]
  LV2_URID_Map map{};
  LV2_Worker_Schedule schedule{};
  int32_t blockMin = 1, blockMax = 0;
  float rate = 0.0f;
  std::vector<LV2_Options_Option> options;

  std::vector<float> controls; // one value per port (control ports only use theirs)
  std::vector<float> audioIn, audioOut;
  std::vector<std::vector<uint64_t>> atoms; // aligned atom buffers, one per atom port
  std::vector<uint32_t> atomOutputs;        // indices into atoms of the output ports
  LV2_URID chunk = 0;                       // atom:Chunk, the type of an empty output buffer

  struct Response
  {
    uint32_t size;
    unsigned char data[kMaxResponseBytes];
  };
  std::vector<Response> responses = std::vector<Response>(kMaxResponses);
  int pending = 0;

  // A linear search keeps IDs starting at 1, so 0 is never returned. For example, atom:Int maps to
  // 1 and atom:Float to 2, and a second atom:Int lookup gives 1 again.
  LV2_URID Map(const char* uri)
  {
    for (size_t i = 0; i < uris.size(); ++i)
      if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
  }

  static LV2_URID MapCallback(LV2_URID_Map_Handle handle, const char* uri)
  {
    return static_cast<Impl*>(handle)->Map(uri);
  }

  static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
  {
    Impl* self = static_cast<Impl*>(handle);
    // A 65th reply before Run drains the queue, or any reply over 4096 bytes, is refused with
    // NO_SPACE.
    if (self->pending == kMaxResponses || size > kMaxResponseBytes) return LV2_WORKER_ERR_NO_SPACE;
    Response& r = self->responses[self->pending++];
    r.size = size;
    if (size) std::memcpy(r.data, data, size);
    return LV2_WORKER_SUCCESS;
  }

  // Offline style: the job runs at once; its replies reach the plug-in after run().
  static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
  {
    Impl* self = static_cast<Impl*>(handle);
    // Without a worker interface the plug-in cannot take a job, so scheduling fails.
    if (!self->worker) return LV2_WORKER_ERR_UNKNOWN;
    // The job runs here on the calling thread, and its replies go through Respond into the queue.
    return self->worker->work(lilv_instance_get_handle(self->instance), Respond, self, size, data);
  }
};

Lv2Peer::Lv2Peer(const char* uri, double sampleRate, int maxBlock) : mImpl(new Impl)
{
  Impl& m = *mImpl;
  m.world = lilv_world_new();
  lilv_world_load_all(m.world);
  LilvNode* uriNode = lilv_new_uri(m.world, uri);
  m.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m.world), uriNode);
  lilv_node_free(uriNode);
  if (!m.plugin) throw std::runtime_error(std::string("LV2 plug-in not found: ") + uri);

  m.map = {&m, Impl::MapCallback};
  m.schedule = {&m, Impl::Schedule};
  m.blockMax = maxBlock;
  m.rate = static_cast<float>(sampleRate);
  const LV2_URID atomInt = m.Map(LV2_ATOM__Int), atomFloat = m.Map(LV2_ATOM__Float);
  // Nominal and maximum both point at blockMax and the minimum at blockMin (1), matching Run's
  // variable blocks up to maxBlock. The zeroed entry ends the list.
  m.options = {
    {LV2_OPTIONS_INSTANCE, 0, m.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), atomInt, &m.blockMin},
    {LV2_OPTIONS_INSTANCE, 0, m.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), atomInt, &m.blockMax},
    {LV2_OPTIONS_INSTANCE, 0, m.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atomInt, &m.blockMax},
    {LV2_OPTIONS_INSTANCE, 0, m.Map("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float), atomFloat,
     &m.rate},
    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
  };
  LV2_Feature mapFeature = {LV2_URID__map, &m.map};
  LV2_Feature scheduleFeature = {LV2_WORKER__schedule, &m.schedule};
  LV2_Feature optionsFeature = {LV2_OPTIONS__options, m.options.data()};
  LV2_Feature boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  const LV2_Feature* features[] = {&mapFeature, &scheduleFeature, &optionsFeature, &boundedFeature, nullptr};

  m.instance = lilv_plugin_instantiate(m.plugin, sampleRate, features);
  if (!m.instance) throw std::runtime_error(std::string("LV2 plug-in did not instantiate: ") + uri);
  // This may be null, so Schedule and Run check it before using the worker.
  m.worker =
    static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(m.instance, LV2_WORKER__interface));

  LilvNode* audio = lilv_new_uri(m.world, LILV_URI_AUDIO_PORT);
  LilvNode* control = lilv_new_uri(m.world, LILV_URI_CONTROL_PORT);
  LilvNode* atom = lilv_new_uri(m.world, LV2_ATOM__AtomPort);
  LilvNode* input = lilv_new_uri(m.world, LILV_URI_INPUT_PORT);
  const uint32_t ports = lilv_plugin_get_num_ports(m.plugin);
  // The vector is sized once before any port is connected, so the addresses handed to the plug-in
  // stay valid.
  m.controls.assign(ports, 0.0f);
  m.audioIn.assign(maxBlock, 0.0f);
  m.audioOut.assign(maxBlock, 0.0f);
  const LV2_URID sequence = m.Map(LV2_ATOM__Sequence);
  m.chunk = m.Map(LV2_ATOM__Chunk);
  for (uint32_t p = 0; p < ports; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(m.plugin, p);
    const bool isInput = lilv_port_is_a(m.plugin, port, input);
    if (lilv_port_is_a(m.plugin, port, audio))
    {
      // Every audio input shares audioIn and every audio output shares audioOut.
      lilv_instance_connect_port(m.instance, p, isInput ? m.audioIn.data() : m.audioOut.data());
    }
    else if (lilv_port_is_a(m.plugin, port, control))
    {
      LilvNode* def = nullptr;
      lilv_port_get_range(m.plugin, port, &def, nullptr, nullptr);
      // Control ports start at the plug-in's declared default, or at 0 when it gives none.
      if (def) m.controls[p] = lilv_node_as_float(def);
      lilv_node_free(def);
      lilv_instance_connect_port(m.instance, p, &m.controls[p]);
    }
    else if (lilv_port_is_a(m.plugin, port, atom))
    {
      // uint64_t storage gives the 8-byte alignment atoms need; 8192 bytes are 1024 words.
      m.atoms.emplace_back(kAtomCapacity / sizeof(uint64_t), 0);
      auto* a = reinterpret_cast<LV2_Atom*>(m.atoms.back().data());
      if (isInput)
      {
        // The size counts only the sequence body header, so the plug-in reads no events.
        a->size = sizeof(LV2_Atom_Sequence_Body); // an empty sequence
        a->type = sequence;
      }
      else
      {
        // An output port offers its capacity as an empty Chunk, whose header the plug-in replaces
        // with what it wrote.
        a->size = kAtomCapacity - sizeof(LV2_Atom); // room the plug-in may fill
        a->type = m.chunk;
        m.atomOutputs.push_back(static_cast<uint32_t>(m.atoms.size() - 1));
      }
    }
    else
    {
      lilv_instance_connect_port(m.instance, p, nullptr);
    }
  }
  // Atom buffers are final only now (the vector no longer moves them).
  for (uint32_t p = 0, a = 0; p < ports; ++p)
    if (lilv_port_is_a(m.plugin, lilv_plugin_get_port_by_index(m.plugin, p), atom))
      lilv_instance_connect_port(m.instance, p, m.atoms[a++].data());
  lilv_node_free(audio);
  lilv_node_free(control);
  lilv_node_free(atom);
  lilv_node_free(input);

  // Activation comes last, after every port has its buffer.
  lilv_instance_activate(m.instance);
}

Lv2Peer::~Lv2Peer()
{
  if (mImpl->instance)
  {
    // The instance is deactivated before it is freed, and the world is freed only after the
    // instance that came from it.
    lilv_instance_deactivate(mImpl->instance);
    lilv_instance_free(mImpl->instance);
  }
  lilv_world_free(mImpl->world);
}

void Lv2Peer::Run(const float* in, float* out, int n)
{
  Impl& m = *mImpl;
  for (uint32_t a : m.atomOutputs)
  {
    auto* atom = reinterpret_cast<LV2_Atom*>(m.atoms[a].data());
    // The plug-in overwrites these header fields with its output, so the full capacity is offered
    // again before each run.
    atom->size = kAtomCapacity - sizeof(LV2_Atom);
    atom->type = m.chunk;
  }
  // n must not exceed maxBlock, the size of both audio buffers.
  std::memcpy(m.audioIn.data(), in, sizeof(float) * n);
  lilv_instance_run(m.instance, static_cast<uint32_t>(n));
  if (m.worker)
  {
    const LV2_Handle handle = lilv_instance_get_handle(m.instance);
    // Replies from jobs scheduled during this run are delivered now in order, followed by end_run
    // when the plug-in has one.
    for (int r = 0; r < m.pending; ++r) m.worker->work_response(handle, m.responses[r].size, m.responses[r].data);
    m.pending = 0;
    if (m.worker->end_run) m.worker->end_run(handle);
  }
  std::memcpy(out, m.audioOut.data(), sizeof(float) * n);
}
} // namespace bench
