#include "tools/touch/record/yaml_record.h"

#include <linux/input.h>
#include <yaml.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "platform/base/echo_text.h"
#include "platform/base/regular_file.h"
#include "platform/base/stop_request.h"

namespace touchtool {

namespace {

// Deeper nesting than this is refused: the description is read recursively.
constexpr int kMaxDepth = 256;

}  // namespace

// Where the parser's bytes come from: the text in memory, or a file read as the parser
// asks (each parser with its own offset), within the recording caps.
class YamlInput {
 public:
  YamlInput(const std::string& text, std::string name) : text_(&text), name_(std::move(name)) {}
  YamlInput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~YamlInput() {
    if (fd_ >= 0) close(fd_);
  }
  YamlInput(const YamlInput&) = delete;
  YamlInput& operator=(const YamlInput&) = delete;

  const std::string& name() const { return name_; }
  const std::string* text() const { return text_; }
  int fd() const { return fd_; }

 private:
  const std::string* text_ = nullptr;
  int fd_ = -1;
  std::string name_;
};

namespace {

// One parser's reading of a file input: the bytes handed out so far and the line still
// open, for the caps; the reason when it gave up.
struct FileReading {
  int fd = -1;
  std::string name;
  std::uint64_t offset = 0;
  std::size_t lineLength = 0, lines = 0;
  std::string failure;
};

int ReadFileChunk(void* data, unsigned char* buffer, size_t size, size_t* got) {
  auto* r = static_cast<FileReading*>(data);
  *got = 0;
  if (r->offset > 0 && plat::StopRequested()) {
    r->failure = r->name + ": reading stopped";
    return 0;
  }
  ssize_t n;
  do {
    n = pread(r->fd, buffer, size, static_cast<off_t>(r->offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    r->failure = r->name + ": " + std::strerror(errno);
    return 0;
  }
  r->offset += static_cast<std::uint64_t>(n);
  if (r->offset > plat::kRecordingFileCap) {
    r->failure = r->name + ": larger than " + std::to_string(plat::kRecordingFileCap) + " bytes";
    return 0;
  }
  const unsigned char* p = buffer;
  const unsigned char* const end = buffer + n;
  while (p < end) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const unsigned char* stop = found ? static_cast<const unsigned char*>(found) : end;
    r->lineLength += static_cast<std::size_t>(stop - p);
    if (r->lineLength > plat::kTextLineCap) {
      r->failure = r->name + ":" + std::to_string(r->lines + 1) + ": a line longer than " +
                   std::to_string(plat::kTextLineCap) + " bytes";
      return 0;
    }
    if (!found) break;
    r->lineLength = 0;
    ++r->lines;
    p = stop + 1;
  }
  *got = static_cast<size_t>(n);
  return 1;
}

// Whether `line` (without its end) is one event as libinput writes them, at least four
// spaces in: "    - [  0,   1,   3,  57,   0] # comment".
bool IsEventLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < 4 || line.substr(i, 3) != "- [") return false;
  for (i += 3; i < line.size() && line[i] != ']'; ++i) {
    const char c = line[i];
    if (c != ' ' && c != ',' && c != '-' && (c < '0' || c > '9')) return false;
  }
  if (i == line.size()) return false;
  for (++i; i < line.size() && (line[i] == ' ' || line[i] == '\r'); ++i) {
  }
  return i == line.size() || line[i] == '#';
}

bool ParseInteger(std::string_view t, long long minimum, long long maximum, long long* value);

// The bounds of sec, usec, type, code and value.
constexpr long long kEventMin[5] = {0, 0, 0, 0, INT32_MIN};
constexpr long long kEventMax[5] = {INT32_MAX, 999999, 0xFFFF, 0xFFFF, INT32_MAX};

// An event line read beside libyaml: its five numbers, its line and how far it is indented.
struct QueuedEvent {
  long long v[5];
  int line;
  int indent;
};
// At most this many wait for the replay to take them; further lines go to libyaml.
constexpr std::size_t kMaxQueuedEvents = 4096;

// An event line (see IsEventLine) whose five numbers are plain integers within their
// bounds, exactly what libyaml would make of it: a sequence entry holding a flow sequence
// of five scalars, with nothing after it but spaces or a comment.
bool ParseEventLine(std::string_view line, QueuedEvent* event) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < 4 || line.substr(i, 3) != "- [") return false;
  event->indent = static_cast<int>(i);
  i += 3;
  for (int k = 0; k < 5; ++k) {
    const std::size_t stop = line.find(k < 4 ? ',' : ']', i);
    if (stop == std::string_view::npos) return false;
    std::string_view token = line.substr(i, stop - i);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    for (const char c : token)
      if (c != '-' && (c < '0' || c > '9')) return false;
    if (!ParseInteger(token, kEventMin[k], kEventMax[k], &event->v[k])) return false;
    i = stop + 1;
  }
  const std::string_view rest = line.substr(i);
  const std::size_t text = rest.find_first_not_of(' ');
  return text == std::string_view::npos || (text > 0 && rest[text] == '#');
}

// The survey's input: the text or the file with every event line left empty, so that
// libyaml reads the structure (and every line number) without the bulk of the events,
// which the survey passes over anyway; they are parsed when they are replayed. The
// replay's input: the same with the event lines it reads itself left empty, those queued
// with their line numbers (libyaml reads the rest, and the numbers put both in order).
struct SurveyReading {
  const std::string* text = nullptr;
  std::size_t textAt = 0;
  FileReading* file = nullptr;
  bool ended = false;
  std::string partial;  // an unfinished line
  std::string ready;    // filtered bytes not handed out yet, from readyAt
  std::size_t readyAt = 0;
  std::deque<QueuedEvent>* queue = nullptr;  // the replay's, or null for the survey
  int lines = 0;                             // lines filtered so far
};

int ReadSurveyChunk(void* data, unsigned char* buffer, size_t size, size_t* got) {
  auto* r = static_cast<SurveyReading*>(data);
  *got = 0;
  constexpr std::size_t kChunk = 64 * 1024;
  while (r->ready.size() - r->readyAt < size && !r->ended) {
    const std::size_t had = r->partial.size();
    if (r->text) {
      const std::size_t n = std::min(kChunk, r->text->size() - r->textAt);
      r->partial.append(*r->text, r->textAt, n);
      r->textAt += n;
      r->ended = n == 0;
    } else {
      r->partial.resize(had + kChunk);
      size_t n = 0;
      if (!ReadFileChunk(r->file, reinterpret_cast<unsigned char*>(r->partial.data() + had), kChunk,
                         &n))
        return 0;
      r->partial.resize(had + n);
      r->ended = n == 0;
    }
    if (r->readyAt > 0) {
      r->ready.erase(0, r->readyAt);
      r->readyAt = 0;
    }
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = r->partial.find('\n', from);
      if (end == std::string::npos) break;
      const std::string_view line(r->partial.data() + from, end - from);
      ++r->lines;
      QueuedEvent queued;
      if (r->queue ? r->queue->size() < kMaxQueuedEvents && ParseEventLine(line, &queued)
                   : IsEventLine(line)) {
        if (r->queue) {
          queued.line = r->lines;
          r->queue->push_back(queued);
        }
        r->ready += '\n';
      } else {
        r->ready.append(line);
        r->ready += '\n';
      }
      from = end + 1;
    }
    r->partial.erase(0, from);
    if (r->ended) {
      r->ready += r->partial;
      r->partial.clear();
    }
  }
  const std::size_t n = std::min(size, r->ready.size() - r->readyAt);
  std::memcpy(buffer, r->ready.data() + r->readyAt, n);
  r->readyAt += n;
  *got = n;
  return 1;
}

// libyaml's event parser over the input, one event at a time; each event is freed when
// the next one is taken. A survey's parser sees the event lines as empty lines.
class EventParser {
 public:
  EventParser(const YamlInput& input, bool survey) : name_(input.name()) {
    std::memset(&parser_, 0, sizeof parser_);
    std::memset(&event_, 0, sizeof event_);
    ready_ = yaml_parser_initialize(&parser_) != 0;
    if (!ready_) return;
    file_.fd = input.fd();
    file_.name = input.name();
    survey_.text = input.text();
    survey_.file = &file_;
    if (!survey) survey_.queue = &queued_;
    yaml_parser_set_input(&parser_, &ReadSurveyChunk, &survey_);
  }
  ~EventParser() {
    if (held_) yaml_event_delete(&event_);
    if (ready_) yaml_parser_delete(&parser_);
  }
  EventParser(const EventParser&) = delete;
  EventParser& operator=(const EventParser&) = delete;

  // The next event in *event (valid until the next call); false with the error.
  bool Next(const yaml_event_t** event, std::string* error) {
    if (unread_) {
      unread_ = false;
      *event = &event_;
      return true;
    }
    if (held_) {
      yaml_event_delete(&event_);
      held_ = false;
    }
    if (!ready_) {
      *error = name_ + ": out of memory for the YAML parser";
      return false;
    }
    if (!yaml_parser_parse(&parser_, &event_)) {
      if (!file_.failure.empty()) {
        *error = file_.failure;
      } else {
        *error = name_ + ":" + std::to_string(parser_.problem_mark.line + 1) +
                 ": not valid YAML (" + (parser_.problem ? parser_.problem : "unknown problem") +
                 ")";
      }
      return false;
    }
    held_ = true;
    *event = &event_;
    return true;
  }

  // The event just taken comes again from the next Next.
  void Unread() { unread_ = held_; }
  // The event lines read beside libyaml (the replay's parser only), oldest first.
  std::deque<QueuedEvent>& queued() { return queued_; }

  // Passes over the rest of the node whose start event was just taken.
  bool SkipRest(const yaml_event_t* start, std::string* error) {
    if (start->type != YAML_SEQUENCE_START_EVENT && start->type != YAML_MAPPING_START_EVENT)
      return true;
    for (int depth = 1; depth > 0;) {
      const yaml_event_t* e = nullptr;
      if (!Next(&e, error)) return false;
      if (e->type == YAML_SEQUENCE_START_EVENT || e->type == YAML_MAPPING_START_EVENT) ++depth;
      if (e->type == YAML_SEQUENCE_END_EVENT || e->type == YAML_MAPPING_END_EVENT) --depth;
    }
    return true;
  }

 private:
  std::string name_;
  FileReading file_;
  SurveyReading survey_;
  std::deque<QueuedEvent> queued_;
  yaml_parser_t parser_;
  yaml_event_t event_;
  bool ready_ = false;
  bool held_ = false;
  bool unread_ = false;
};

int LineOf(const yaml_event_t* e) {
  return static_cast<int>(e->start_mark.line) + 1;
}

std::string_view ScalarOf(const yaml_event_t* e) {
  return std::string_view(reinterpret_cast<const char*>(e->data.scalar.value),
                          e->data.scalar.length);
}

bool ParseInteger(std::string_view t, long long minimum, long long maximum, long long* value) {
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

// The document without the contents of the devices' event lists, as a small tree:
// what the descriptions are read from. Aliases share the node they name.
struct Node {
  yaml_node_type_t type = YAML_NO_NODE;
  int line = 0;
  bool plain = false;  // a plain scalar
  std::string text;
  std::vector<int> items;                  // sequence: node numbers
  std::vector<std::pair<int, int>> pairs;  // mapping: key and value node numbers
};

class Outline {
 public:
  explicit Outline(const std::string& name) : name_(name) {}

  // Builds the first document of `parser`; root -1 for an empty stream.
  bool Build(EventParser* parser, std::string* error) {
    const yaml_event_t* e = nullptr;
    do {
      if (!parser->Next(&e, error)) return false;
      if (e->type == YAML_STREAM_END_EVENT) return true;
    } while (e->type != YAML_DOCUMENT_START_EVENT);
    if (!parser->Next(&e, error)) return false;
    if (!Add(parser, e, kRoot, 0, &root_, error)) return false;
    return parser->Next(&e, error);  // the document's end: what follows the root is checked
  }

  const Node* Root() const {
    return root_ < 0 ? nullptr : &nodes_[static_cast<std::size_t>(root_)];
  }
  const Node* At(int id) const {
    return id < 0 || static_cast<std::size_t>(id) >= nodes_.size()
               ? nullptr
               : &nodes_[static_cast<std::size_t>(id)];
  }
  // The value of `key` in a mapping, or null.
  const Node* Get(const Node* map, std::string_view key) const {
    if (!map || map->type != YAML_MAPPING_NODE) return nullptr;
    for (const auto& [k, v] : map->pairs) {
      const Node* kn = At(k);
      if (kn && kn->type == YAML_SCALAR_NODE && kn->text == key) return At(v);
    }
    return nullptr;
  }

 private:
  // Where a node stands, for the one place whose contents are left out.
  enum Place { kRoot, kDevices, kDevice, kOther };

  int NewNode(yaml_node_type_t type, const yaml_event_t* e) {
    Node n;
    n.type = type;
    n.line = LineOf(e);
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size() - 1);
  }

  void Anchor(const yaml_char_t* anchor, int id) {
    if (anchor) anchors_[reinterpret_cast<const char*>(anchor)] = id;
  }

  bool Add(EventParser* parser, const yaml_event_t* e, Place place, int depth, int* id,
           std::string* error) {
    if (depth > kMaxDepth) {
      *error = name_ + ":" + std::to_string(LineOf(e)) + ": not valid YAML (nested deeper than " +
               std::to_string(kMaxDepth) + " levels)";
      return false;
    }
    switch (e->type) {
      case YAML_ALIAS_EVENT: {
        auto found = anchors_.find(reinterpret_cast<const char*>(e->data.alias.anchor));
        if (found == anchors_.end()) {
          *error =
              name_ + ":" + std::to_string(LineOf(e)) + ": not valid YAML (found undefined alias)";
          return false;
        }
        *id = found->second;
        return true;
      }
      case YAML_SCALAR_EVENT: {
        *id = NewNode(YAML_SCALAR_NODE, e);
        Node& n = nodes_.back();
        n.text.assign(ScalarOf(e));
        n.plain = e->data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        Anchor(e->data.scalar.anchor, *id);
        return true;
      }
      case YAML_SEQUENCE_START_EVENT: {
        const int self = NewNode(YAML_SEQUENCE_NODE, e);
        Anchor(e->data.sequence_start.anchor, self);
        *id = self;
        for (;;) {
          const yaml_event_t* item = nullptr;
          if (!parser->Next(&item, error)) return false;
          if (item->type == YAML_SEQUENCE_END_EVENT) return true;
          int child = -1;
          if (!Add(parser, item, place == kDevices ? kDevice : kOther, depth + 1, &child, error))
            return false;
          nodes_[static_cast<std::size_t>(self)].items.push_back(child);
        }
      }
      case YAML_MAPPING_START_EVENT: {
        const int self = NewNode(YAML_MAPPING_NODE, e);
        Anchor(e->data.mapping_start.anchor, self);
        *id = self;
        for (;;) {
          const yaml_event_t* k = nullptr;
          if (!parser->Next(&k, error)) return false;
          if (k->type == YAML_MAPPING_END_EVENT) return true;
          const bool scalarKey = k->type == YAML_SCALAR_EVENT;
          const std::string_view key = scalarKey ? ScalarOf(k) : std::string_view();
          const bool devices = place == kRoot && scalarKey && key == "devices";
          const bool events = place == kDevice && scalarKey && key == "events";
          int keyId = -1, valueId = -1;
          if (!Add(parser, k, kOther, depth + 1, &keyId, error)) return false;
          const yaml_event_t* v = nullptr;
          if (!parser->Next(&v, error)) return false;
          if (events && v->type == YAML_SEQUENCE_START_EVENT) {
            // The event list is read again, event by event, when it is replayed.
            valueId = NewNode(YAML_SEQUENCE_NODE, v);
            Anchor(v->data.sequence_start.anchor, valueId);
            if (!parser->SkipRest(v, error)) return false;
          } else if (!Add(parser, v, devices ? kDevices : kOther, depth + 1, &valueId, error)) {
            return false;
          }
          nodes_[static_cast<std::size_t>(self)].pairs.emplace_back(keyId, valueId);
        }
      }
      default:
        *error = name_ + ":" + std::to_string(LineOf(e)) + ": not valid YAML (unexpected event)";
        return false;
    }
  }

  std::string name_;
  std::vector<Node> nodes_;
  std::map<std::string, int> anchors_;
  int root_ = -1;
};

std::string At(const std::string& name, const Node* node, const std::string& what) {
  return name + ":" + std::to_string(node->line) + ": " + what;
}

bool IsNull(const Node* node) {
  if (!node) return true;
  if (node->type != YAML_SCALAR_NODE || !node->plain) return false;
  return node->text.empty() || node->text == "~" || node->text == "null";
}

bool Integer(const Node* node, long long minimum, long long maximum, long long* value) {
  return node && node->type == YAML_SCALAR_NODE &&
         ParseInteger(node->text, minimum, maximum, value);
}

// A sequence of exactly `count` integers (count 0: any length) into `values`.
bool Integers(const Outline& doc, const Node* node, std::size_t count, long long minimum,
              long long maximum, std::vector<long long>* values) {
  values->clear();
  if (!node || node->type != YAML_SEQUENCE_NODE) return false;
  if (count != 0 && node->items.size() != count) return false;
  for (int item : node->items) {
    long long v = 0;
    if (!Integer(doc.At(item), minimum, maximum, &v)) return false;
    values->push_back(v);
  }
  return true;
}

bool ReadDevice(const Outline& doc, const Node* entry, const std::string& name, DeviceInfo* device,
                std::string* error) {
  *device = DeviceInfo{};
  const Node* evdev = doc.Get(entry, "evdev");
  if (!evdev || evdev->type != YAML_MAPPING_NODE) {
    *error = At(name, entry, "a device without its evdev description");
    return false;
  }
  const Node* n = doc.Get(evdev, "name");
  if (!n || n->type != YAML_SCALAR_NODE) {
    *error = At(name, evdev, "evdev: no name");
    return false;
  }
  device->name = n->text;

  std::vector<long long> values;
  const Node* id = doc.Get(evdev, "id");
  if (!Integers(doc, id, 4, 0, 0xFFFF, &values)) {
    *error = At(name, id ? id : evdev, "evdev: id is not [bus, vendor, product, version]");
    return false;
  }
  device->bus = static_cast<std::uint16_t>(values[0]);
  device->vendor = static_cast<std::uint16_t>(values[1]);
  device->product = static_cast<std::uint16_t>(values[2]);
  device->version = static_cast<std::uint16_t>(values[3]);

  const Node* codes = doc.Get(evdev, "codes");
  if (!codes || codes->type != YAML_MAPPING_NODE) {
    *error = At(name, codes ? codes : evdev, "evdev: codes is not a mapping of type: [codes]");
    return false;
  }
  for (const auto& [k, v] : codes->pairs) {
    long long type = 0;
    const Node* key = doc.At(k);
    const Node* list = doc.At(v);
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

  const Node* absinfo = doc.Get(evdev, "absinfo");
  if (!IsNull(absinfo)) {
    if (absinfo->type != YAML_MAPPING_NODE) {
      *error = At(name, absinfo,
                  "evdev: absinfo is not a mapping of code: [min, max, fuzz, "
                  "flat, resolution]");
      return false;
    }
    for (const auto& [k, v] : absinfo->pairs) {
      long long code = 0;
      const Node* key = doc.At(k);
      const Node* list = doc.At(v);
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
  const Node* properties = doc.Get(evdev, "properties");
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

// The `evdev` entries of one device's `events`, event by event, parsed again from the
// text as they are asked for: memory stays the same whatever the length of the list.
// Entries of other kinds (libinput's own events) are passed over.
class YamlEventReader : public EventReader {
 public:
  YamlEventReader(std::shared_ptr<const YamlInput> input, int device)
      : input_(std::move(input)), parser_(*input_, false), name_(input_->name()), device_(device) {}

  ReadStatus Next(InputEvent* event, std::string* error) override {
    if (state_ == State::kDone) return ReadStatus::kEnd;
    if (state_ == State::kFailed) {
      *error = failure_;
      return ReadStatus::kError;
    }
    if (state_ == State::kStart) {
      if (!FindEvents(error)) return Fail(error);
      if (state_ == State::kDone) return ReadStatus::kEnd;
    }
    for (;;) {
      const yaml_event_t* e = nullptr;
      if (state_ == State::kInFrame) {
        if (!parser_.Next(&e, error)) return Fail(error);
        if (QueuedBefore(e)) {
          parser_.Unread();
          return TakeQueued(event, error) ? ReadStatus::kEvent : Fail(error);
        }
        if (!listed_) {  // every line of the frame was queued: it ends before this event
          parser_.Unread();
          state_ = State::kInEntry;
          continue;
        }
        if (e->type == YAML_SEQUENCE_END_EVENT) {
          state_ = State::kInEntry;
          continue;
        }
        return ReadEvent(e, event, error) ? ReadStatus::kEvent : Fail(error);
      }
      if (state_ == State::kInEntry) {
        // The rest of an entry's mapping after its evdev list.
        if (!parser_.Next(&e, error)) return Fail(error);
        if (e->type == YAML_MAPPING_END_EVENT) {
          state_ = State::kInList;
          continue;
        }
        if (!parser_.SkipRest(e, error) || !parser_.Next(&e, error) || !parser_.SkipRest(e, error))
          return Fail(error);
        continue;
      }
      // In the list of entries: the next one.
      if (!parser_.Next(&e, error)) return Fail(error);
      if (e->type == YAML_SEQUENCE_END_EVENT) {
        state_ = State::kDone;
        return ReadStatus::kEnd;
      }
      if (e->type != YAML_MAPPING_START_EVENT) {
        if (!parser_.SkipRest(e, error)) return Fail(error);
        continue;
      }
      if (!EnterEntry(error)) return Fail(error);
    }
  }

 private:
  enum class State { kStart, kInList, kInEntry, kInFrame, kDone, kFailed };

  ReadStatus Fail(std::string* error) {
    state_ = State::kFailed;
    failure_ = *error;
    return ReadStatus::kError;
  }

  // Looks in the mapping just opened for `key`, passing over the other pairs; true with
  // the value's start event in *value, or with *value null at the mapping's end.
  bool FindKey(std::string_view key, const yaml_event_t** value, std::string* error) {
    for (;;) {
      const yaml_event_t* k = nullptr;
      if (!parser_.Next(&k, error)) return false;
      if (k->type == YAML_MAPPING_END_EVENT) {
        *value = nullptr;
        return true;
      }
      const bool wanted = k->type == YAML_SCALAR_EVENT && ScalarOf(k) == key;
      if (!parser_.SkipRest(k, error) || !parser_.Next(value, error)) return false;
      if (wanted) return true;
      if (!parser_.SkipRest(*value, error)) return false;
    }
  }

  // Walks to the start of the chosen device's event list (the survey found it there).
  bool FindEvents(std::string* error) {
    const yaml_event_t* e = nullptr;
    do {
      if (!parser_.Next(&e, error)) return false;
    } while (e->type != YAML_MAPPING_START_EVENT);
    if (!FindKey("devices", &e, error)) return false;
    if (!e || e->type != YAML_SEQUENCE_START_EVENT) {
      state_ = State::kDone;  // an alias: not followed here
      return true;
    }
    for (int i = 0; i <= device_; ++i) {
      if (!parser_.Next(&e, error)) return false;
      if (i < device_ && !parser_.SkipRest(e, error)) return false;
    }
    if (e->type != YAML_MAPPING_START_EVENT) {
      state_ = State::kDone;  // an alias: not followed here
      return true;
    }
    if (!FindKey("events", &e, error)) return false;
    if (!e || e->type != YAML_SEQUENCE_START_EVENT) {
      state_ = State::kDone;  // none
      return true;
    }
    state_ = State::kInList;
    return true;
  }

  // In an entry's mapping: to its evdev list, or past the entry when it has none.
  bool EnterEntry(std::string* error) {
    for (;;) {
      const yaml_event_t* k = nullptr;
      if (!parser_.Next(&k, error)) return false;
      if (k->type == YAML_MAPPING_END_EVENT) return true;  // no evdev: passed over
      const bool evdev = k->type == YAML_SCALAR_EVENT && ScalarOf(k) == "evdev";
      const int keyLine = LineOf(k);  // the key's event is gone once the value is taken
      const int keyColumn = static_cast<int>(k->start_mark.column);
      const yaml_event_t* v = nullptr;
      if (!parser_.SkipRest(k, error) || !parser_.Next(&v, error)) return false;
      if (!evdev) {
        if (!parser_.SkipRest(v, error)) return false;
        continue;
      }
      // Queued lines before the frame belong to what the walk passed over.
      std::deque<QueuedEvent>& queued = parser_.queued();
      while (!queued.empty() && queued.front().line < keyLine) queued.pop_front();
      keyColumn_ = keyColumn;
      frameIndent_ = -1;
      listed_ = v->type == YAML_SEQUENCE_START_EVENT;
      if (listed_) {
        frameIndent_ = static_cast<int>(v->start_mark.column);
      } else {
        // Every event line of the frame queued: libyaml saw an empty value.
        const bool empty = v->type == YAML_SCALAR_EVENT && v->data.scalar.length == 0 &&
                           v->data.scalar.plain_implicit;
        const int valueLine = LineOf(v);
        const yaml_event_t* after = nullptr;
        if (empty && !parser_.Next(&after, error)) return false;
        if (!empty || !QueuedBefore(after)) {
          *error = name_ + ":" + std::to_string(valueLine) + ": evdev: not a list of events";
          return false;
        }
        parser_.Unread();
      }
      state_ = State::kInFrame;
      return true;
    }
  }

  // Whether the oldest queued event line comes before the parser's event `e`.
  bool QueuedBefore(const yaml_event_t* e) {
    const std::deque<QueuedEvent>& queued = parser_.queued();
    return !queued.empty() && queued.front().line < LineOf(e);
  }

  // The oldest queued event line, as an event of the frame: indented as its list is.
  bool TakeQueued(InputEvent* event, std::string* error) {
    std::deque<QueuedEvent>& queued = parser_.queued();
    const QueuedEvent q = queued.front();
    queued.pop_front();
    if (frameIndent_ < 0 && q.indent >= keyColumn_) frameIndent_ = q.indent;
    if (q.indent != frameIndent_) {
      *error = name_ + ":" + std::to_string(q.line) +
               ": not valid YAML (an event not in line with its list)";
      return false;
    }
    event->sec = q.v[0];
    event->usec = q.v[1];
    event->type = static_cast<std::uint16_t>(q.v[2]);
    event->code = static_cast<std::uint16_t>(q.v[3]);
    event->value = static_cast<std::int32_t>(q.v[4]);
    event->line = q.line;
    return true;
  }

  // One [sec, usec, type, code, value] from its first event.
  bool ReadEvent(const yaml_event_t* e, InputEvent* event, std::string* error) {
    const int line = LineOf(e);
    bool ok = e->type == YAML_SEQUENCE_START_EVENT;
    long long v[5] = {};
    if (ok) {
      int count = 0;
      for (;;) {
        const yaml_event_t* item = nullptr;
        if (!parser_.Next(&item, error)) return false;
        if (item->type == YAML_SEQUENCE_END_EVENT) break;
        if (item->type == YAML_SCALAR_EVENT && count < 5 &&
            ParseInteger(ScalarOf(item), kEventMin[count], kEventMax[count], &v[count])) {
          ++count;
          continue;
        }
        ok = false;
        if (!parser_.SkipRest(item, error)) return false;
      }
      ok = ok && count == 5;
    }
    if (!ok) {
      *error = name_ + ":" + std::to_string(line) + ": not an event [sec, usec, type, code, value]";
      return false;
    }
    event->sec = v[0];
    event->usec = v[1];
    event->type = static_cast<std::uint16_t>(v[2]);
    event->code = static_cast<std::uint16_t>(v[3]);
    event->value = static_cast<std::int32_t>(v[4]);
    event->line = line;
    return true;
  }

  std::shared_ptr<const YamlInput> input_;
  EventParser parser_;
  std::string name_;
  int device_;
  State state_ = State::kStart;
  std::string failure_;
  // The frame being read: whether libyaml saw a list (else every line was queued), the
  // column of its evdev key and that of its events (-1 until the first).
  bool listed_ = false;
  int keyColumn_ = 0;
  int frameIndent_ = -1;
};

}  // namespace

// The axes alone would also match a touchpad; the direct property tells the two apart. Either the
// multitouch or the single-touch X axis will do.
bool IsTouchScreen(const DeviceInfo& device) {
  return device.properties.test(INPUT_PROP_DIRECT) &&
         (device.Declares(ABS_MT_POSITION_X) || device.Declares(ABS_X));
}

namespace {

bool ReadYaml(std::shared_ptr<const YamlInput> input, int deviceIndex, YamlRecording* recording,
              std::string* error) {
  const std::string& name = input->name();
  Outline doc(name);
  {
    EventParser parser(*input, true);
    if (!doc.Build(&parser, error)) return false;
  }
  const Node* root = doc.Root();
  if (!root) {
    *error = name + ":1: an empty YAML file, not a libinput recording";
    return false;
  }
  if (root->type != YAML_MAPPING_NODE) {
    *error = At(name, root, "not a libinput recording (no mapping at the top)");
    return false;
  }
  const Node* version = doc.Get(root, "version");
  long long v = 0;
  if (!version) {
    *error = At(name, root, "not a libinput recording (no version)");
    return false;
  }
  if (!Integer(version, 0, INT32_MAX, &v) || v != 1) {
    const std::string given =
        version->type == YAML_SCALAR_NODE ? plat::EchoText(version->text) : "not a number";
    *error = At(name, version, "libinput recording version " + given + ", only version 1 is known");
    return false;
  }
  const Node* devices = doc.Get(root, "devices");
  if (!devices || devices->type != YAML_SEQUENCE_NODE || devices->items.empty()) {
    *error = At(name, devices ? devices : root, "no devices list in the libinput recording");
    return false;
  }
  const int count = static_cast<int>(devices->items.size());
  std::vector<DeviceInfo> infos(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!ReadDevice(doc, doc.At(devices->items[static_cast<std::size_t>(i)]), name,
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
  const Node* entry = doc.At(devices->items[static_cast<std::size_t>(chosen)]);
  const Node* events = doc.Get(entry, "events");
  if (!IsNull(events) && events->type != YAML_SEQUENCE_NODE) {
    *error = At(name, events, "events: not a list");
    return false;
  }
  recording->index = chosen;
  recording->device = infos[static_cast<std::size_t>(chosen)];
  recording->skipped.clear();
  for (int i = 0; i < count; ++i) {
    if (i != chosen) recording->skipped.push_back({i, infos[static_cast<std::size_t>(i)].name});
  }
  recording->events = std::make_unique<YamlEventReader>(std::move(input), chosen);
  return true;
}

}  // namespace

bool ReadYamlRecording(const std::string& text, const std::string& name, int deviceIndex,
                       YamlRecording* recording, std::string* error) {
  return ReadYaml(std::make_shared<const YamlInput>(text, name), deviceIndex, recording, error);
}

bool ReadYamlRecordingFile(int fd, const std::string& name, int deviceIndex,
                           YamlRecording* recording, std::string* error) {
  return ReadYaml(std::make_shared<const YamlInput>(fd, name), deviceIndex, recording, error);
}

}  // namespace touchtool
