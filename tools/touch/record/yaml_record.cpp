#include "tools/touch/record/yaml_record.h"

#include <linux/input.h>
#include <yaml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace touchtool {

namespace {

// The loaded document, deleted with its nodes.
class Document {
 public:
  Document() { std::memset(&doc_, 0, sizeof doc_); }
  ~Document() {
    if (loaded_) yaml_document_delete(&doc_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  bool Load(const std::string& text, const std::string& name, std::string* error) {
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
      *error = name + ": out of memory for the YAML parser";
      return false;
    }
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    const bool ok = yaml_parser_load(&parser, &doc_) != 0;
    if (!ok) {
      *error = name + ":" + std::to_string(parser.problem_mark.line + 1) + ": not valid YAML (" +
               (parser.problem ? parser.problem : "unknown problem") + ")";
    }
    yaml_parser_delete(&parser);
    loaded_ = ok;
    return ok;
  }
  yaml_node_t* Root() { return yaml_document_get_root_node(&doc_); }
  yaml_node_t* Node(int id) { return yaml_document_get_node(&doc_, id); }

 private:
  yaml_document_t doc_;
  bool loaded_ = false;
};

int LineOf(const yaml_node_t* node) {
  return static_cast<int>(node->start_mark.line) + 1;
}

std::string At(const std::string& name, const yaml_node_t* node, const std::string& what) {
  return name + ":" + std::to_string(LineOf(node)) + ": " + what;
}

std::string_view ScalarText(const yaml_node_t* node) {
  return std::string_view(reinterpret_cast<const char*>(node->data.scalar.value),
                          node->data.scalar.length);
}

// The value of `key` in a mapping, or null.
yaml_node_t* Get(Document& doc, yaml_node_t* map, std::string_view key) {
  if (!map || map->type != YAML_MAPPING_NODE) return nullptr;
  for (yaml_node_pair_t* pair = map->data.mapping.pairs.start; pair < map->data.mapping.pairs.top;
       ++pair) {
    yaml_node_t* k = doc.Node(pair->key);
    if (k && k->type == YAML_SCALAR_NODE && ScalarText(k) == key) return doc.Node(pair->value);
  }
  return nullptr;
}

bool IsNull(const yaml_node_t* node) {
  if (!node) return true;
  if (node->type != YAML_SCALAR_NODE || node->data.scalar.style != YAML_PLAIN_SCALAR_STYLE)
    return false;
  const std::string_view t = ScalarText(node);
  return t.empty() || t == "~" || t == "null";
}

bool Integer(const yaml_node_t* node, long long minimum, long long maximum, long long* value) {
  if (!node || node->type != YAML_SCALAR_NODE) return false;
  const std::string_view t = ScalarText(node);
  if (t.empty() || t.size() > 20) return false;
  char digits[24] = {};
  std::memcpy(digits, t.data(), t.size());
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(digits, &end, 10);
  if (errno != 0 || end != digits + t.size() || v < minimum || v > maximum) return false;
  *value = v;
  return true;
}

std::size_t SequenceSize(const yaml_node_t* node) {
  return static_cast<std::size_t>(node->data.sequence.items.top - node->data.sequence.items.start);
}

// A sequence of exactly `count` integers (count 0: any length) into `values`.
bool Integers(Document& doc, yaml_node_t* node, std::size_t count, long long minimum,
              long long maximum, std::vector<long long>* values) {
  values->clear();
  if (!node || node->type != YAML_SEQUENCE_NODE) return false;
  if (count != 0 && SequenceSize(node) != count) return false;
  for (yaml_node_item_t* item = node->data.sequence.items.start;
       item < node->data.sequence.items.top; ++item) {
    long long v = 0;
    if (!Integer(doc.Node(*item), minimum, maximum, &v)) return false;
    values->push_back(v);
  }
  return true;
}

bool ReadDevice(Document& doc, yaml_node_t* entry, const std::string& name, DeviceInfo* device,
                std::string* error) {
  *device = DeviceInfo{};
  yaml_node_t* evdev = Get(doc, entry, "evdev");
  if (!evdev || evdev->type != YAML_MAPPING_NODE) {
    *error = At(name, entry, "a device without its evdev description");
    return false;
  }
  yaml_node_t* n = Get(doc, evdev, "name");
  if (!n || n->type != YAML_SCALAR_NODE) {
    *error = At(name, evdev, "evdev: no name");
    return false;
  }
  device->name.assign(ScalarText(n));

  std::vector<long long> values;
  yaml_node_t* id = Get(doc, evdev, "id");
  if (!Integers(doc, id, 4, 0, 0xFFFF, &values)) {
    *error = At(name, id ? id : evdev, "evdev: id is not [bus, vendor, product, version]");
    return false;
  }
  device->bus = static_cast<std::uint16_t>(values[0]);
  device->vendor = static_cast<std::uint16_t>(values[1]);
  device->product = static_cast<std::uint16_t>(values[2]);
  device->version = static_cast<std::uint16_t>(values[3]);

  yaml_node_t* codes = Get(doc, evdev, "codes");
  if (!codes || codes->type != YAML_MAPPING_NODE) {
    *error = At(name, codes ? codes : evdev, "evdev: codes is not a mapping of type: [codes]");
    return false;
  }
  for (yaml_node_pair_t* pair = codes->data.mapping.pairs.start;
       pair < codes->data.mapping.pairs.top; ++pair) {
    long long type = 0;
    yaml_node_t* key = doc.Node(pair->key);
    yaml_node_t* list = doc.Node(pair->value);
    if (!Integer(key, 0, kEventTypeCount - 1, &type)) {
      *error = At(name, key, "evdev: codes: not an event type");
      return false;
    }
    if (!Integers(doc, list, 0, 0, kCodeCount - 1, &values)) {
      *error = At(name, list ? list : key, "evdev: codes: not a list of event codes");
      return false;
    }
    for (long long code : values)
      device->codes[static_cast<std::size_t>(type)].set(static_cast<std::size_t>(code));
  }

  yaml_node_t* absinfo = Get(doc, evdev, "absinfo");
  if (!IsNull(absinfo)) {
    if (absinfo->type != YAML_MAPPING_NODE) {
      *error = At(name, absinfo,
                  "evdev: absinfo is not a mapping of code: [min, max, fuzz, "
                  "flat, resolution]");
      return false;
    }
    for (yaml_node_pair_t* pair = absinfo->data.mapping.pairs.start;
         pair < absinfo->data.mapping.pairs.top; ++pair) {
      long long code = 0;
      yaml_node_t* key = doc.Node(pair->key);
      yaml_node_t* list = doc.Node(pair->value);
      if (!Integer(key, 0, kAxisCount - 1, &code)) {
        *error = At(name, key, "evdev: absinfo: not an axis code");
        return false;
      }
      if (!Integers(doc, list, 5, INT32_MIN, INT32_MAX, &values)) {
        *error =
            At(name, list ? list : key, "evdev: absinfo: not [min, max, fuzz, flat, resolution]");
        return false;
      }
      AxisRange& axis = device->axes[static_cast<std::size_t>(code)];
      axis.minimum = static_cast<std::int32_t>(values[0]);
      axis.maximum = static_cast<std::int32_t>(values[1]);
      axis.fuzz = static_cast<std::int32_t>(values[2]);
      axis.flat = static_cast<std::int32_t>(values[3]);
      axis.resolution = static_cast<std::int32_t>(values[4]);
    }
  }
  yaml_node_t* properties = Get(doc, evdev, "properties");
  if (!IsNull(properties)) {
    if (!Integers(doc, properties, 0, 0, kPropertyCount - 1, &values)) {
      *error = At(name, properties, "evdev: properties is not a list of property numbers");
      return false;
    }
    for (long long p : values) device->properties.set(static_cast<std::size_t>(p));
  }
  for (int code = 0; code < kAxisCount; ++code) {
    AxisRange& axis = device->axes[static_cast<std::size_t>(code)];
    axis.declared = device->HasCode(EV_ABS, code);
    if (!axis.declared) axis = AxisRange{};
  }
  device->touchKey = device->HasCode(EV_KEY, BTN_TOUCH);
  device->source = SourceNumber(device->vendor, device->product);
  return true;
}

// The `evdev` entries of one device's `events`, event by event. Entries of other kinds
// (libinput's own events, comments turned into nothing) are passed over.
class YamlEventReader : public EventReader {
 public:
  YamlEventReader(std::unique_ptr<Document> doc, yaml_node_t* events, std::string name)
      : doc_(std::move(doc)), events_(events), name_(std::move(name)) {
    if (events_) entry_ = events_->data.sequence.items.start;
  }

  ReadStatus Next(InputEvent* event, std::string* error) override {
    for (;;) {
      if (frame_ && item_ < frame_->data.sequence.items.top) {
        yaml_node_t* e = doc_->Node(*item_++);
        long long v[5] = {};
        const bool ok =
            e && e->type == YAML_SEQUENCE_NODE && SequenceSize(e) == 5 &&
            Integer(doc_->Node(e->data.sequence.items.start[0]), 0, INT32_MAX, &v[0]) &&
            Integer(doc_->Node(e->data.sequence.items.start[1]), 0, 999999, &v[1]) &&
            Integer(doc_->Node(e->data.sequence.items.start[2]), 0, 0xFFFF, &v[2]) &&
            Integer(doc_->Node(e->data.sequence.items.start[3]), 0, 0xFFFF, &v[3]) &&
            Integer(doc_->Node(e->data.sequence.items.start[4]), INT32_MIN, INT32_MAX, &v[4]);
        if (!ok) {
          *error = At(name_, e ? e : frame_, "not an event [sec, usec, type, code, value]");
          return ReadStatus::kError;
        }
        event->sec = v[0];
        event->usec = v[1];
        event->type = static_cast<std::uint16_t>(v[2]);
        event->code = static_cast<std::uint16_t>(v[3]);
        event->value = static_cast<std::int32_t>(v[4]);
        event->line = static_cast<std::int64_t>(e->start_mark.line) + 1;
        return ReadStatus::kEvent;
      }
      frame_ = nullptr;
      if (!events_ || entry_ >= events_->data.sequence.items.top) return ReadStatus::kEnd;
      yaml_node_t* entry = doc_->Node(*entry_++);
      yaml_node_t* evdev = Get(*doc_, entry, "evdev");
      if (!evdev) continue;
      if (evdev->type != YAML_SEQUENCE_NODE) {
        *error = At(name_, evdev, "evdev: not a list of events");
        return ReadStatus::kError;
      }
      frame_ = evdev;
      item_ = evdev->data.sequence.items.start;
    }
  }

 private:
  std::unique_ptr<Document> doc_;
  yaml_node_t* events_;
  std::string name_;
  yaml_node_item_t* entry_ = nullptr;
  yaml_node_t* frame_ = nullptr;
  yaml_node_item_t* item_ = nullptr;
};

}  // namespace

bool IsTouchScreen(const DeviceInfo& device) {
  return device.properties.test(INPUT_PROP_DIRECT) &&
         (device.Declares(ABS_MT_POSITION_X) || device.Declares(ABS_X));
}

bool ReadYamlRecording(const std::string& text, const std::string& name, int deviceIndex,
                       YamlRecording* recording, std::string* error) {
  auto doc = std::make_unique<Document>();
  if (!doc->Load(text, name, error)) return false;
  yaml_node_t* root = doc->Root();
  if (!root) {
    *error = name + ":1: an empty YAML file, not a libinput recording";
    return false;
  }
  if (root->type != YAML_MAPPING_NODE) {
    *error = At(name, root, "not a libinput recording (no mapping at the top)");
    return false;
  }
  yaml_node_t* version = Get(*doc, root, "version");
  long long v = 0;
  if (!version) {
    *error = At(name, root, "not a libinput recording (no version)");
    return false;
  }
  if (!Integer(version, 0, INT32_MAX, &v) || v != 1) {
    const std::string given =
        version->type == YAML_SCALAR_NODE ? std::string(ScalarText(version)) : "not a number";
    *error = At(name, version, "libinput recording version " + given + ", only version 1 is known");
    return false;
  }
  yaml_node_t* devices = Get(*doc, root, "devices");
  if (!devices || devices->type != YAML_SEQUENCE_NODE || SequenceSize(devices) == 0) {
    *error = At(name, devices ? devices : root, "no devices list in the libinput recording");
    return false;
  }
  const int count = static_cast<int>(SequenceSize(devices));
  std::vector<DeviceInfo> infos(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!ReadDevice(*doc, doc->Node(devices->data.sequence.items.start[i]), name,
                    &infos[static_cast<std::size_t>(i)], error)) {
      return false;
    }
  }
  int chosen = deviceIndex;
  if (chosen >= count) {
    *error = At(name, devices,
                "no device " + std::to_string(chosen) + ": the recording has " +
                    std::to_string(count) + " (0 to " + std::to_string(count - 1) + ")");
    return false;
  }
  if (chosen < 0 && count == 1) chosen = 0;  // the one device, whatever it is
  if (chosen < 0) {
    for (int i = 0; i < count && chosen < 0; ++i) {
      if (IsTouchScreen(infos[static_cast<std::size_t>(i)])) chosen = i;
    }
    if (chosen < 0) {
      std::string names;
      for (const DeviceInfo& d : infos) names += (names.empty() ? "" : ", ") + QuotedName(d.name);
      *error =
          At(name, devices,
             "no touch screen among the devices (" + names + "); pick one with --device-index N");
      return false;
    }
  }
  yaml_node_t* entry = doc->Node(devices->data.sequence.items.start[chosen]);
  yaml_node_t* events = Get(*doc, entry, "events");
  if (!IsNull(events) && events->type != YAML_SEQUENCE_NODE) {
    *error = At(name, events, "events: not a list");
    return false;
  }
  if (IsNull(events)) events = nullptr;
  recording->index = chosen;
  recording->device = infos[static_cast<std::size_t>(chosen)];
  recording->skipped.clear();
  for (int i = 0; i < count; ++i) {
    if (i != chosen) recording->skipped.push_back({i, infos[static_cast<std::size_t>(i)].name});
  }
  recording->events = std::make_unique<YamlEventReader>(std::move(doc), events, name);
  return true;
}

}  // namespace touchtool
