#pragma once

// The XML forms of object lists: the `objectlist` element of a device description, the
// single-list document (preset, speaker and setting files, virtobj.xml) and the map document
// (libraries, dspobj.xml, groupobj.xml). Readers merge into the list or map they are given and
// select the objects that take part by a mask over each object's flag word; writers return the
// text. Readers are all-or-nothing: when they fail (-1), the list or map is as it was before.
// No lock: the caller keeps other threads away from the list or map while it is read into.

#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "model/ObjectXml.h"

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Reads the children of an `objectlist` element into list. Returns 0, or -1 when an object
// element failed (unknown dtype, bad count, copy of a missing object).
int ParseXML(ObjectList& list, pugi::xml_node objectlist, int mask, bool create);

// Reads one `object` element into list: an existing object of that key is updated when it
// shares a bit with mask; a new one is made (with create) by its dtype and added when it
// shares a bit with mask. Returns 0 (read or skipped) or -1. Not all-or-nothing by itself.
int CreateObjectByDtype(ObjectList& list, pugi::xml_node object, int mask, bool create, XmlReadBudget& budget);

// The `objectlist` element of the objects sharing a bit with mask.
std::string DescriptionToXML(const ObjectList& list, int mask, bool full, bool base_keys);
// The same appended to out as it reads depth levels deep inside nested elements
// (base::XmlTag::AppendNested), with the head fields of info and only the objects of list that
// keep (null: every object) accepts; keep sees every object, in list order. The caller holds
// the list's value lock.
void AppendDescriptionXML(std::string& out, const listinfo& info, const ObjectList& list,
                          const std::function<bool(const ObjectO&)>& keep, int mask, bool full, bool base_keys,
                          int depth);

// Single-list document: every `objectlist` of `root` is read into list.
int LoadXML(ObjectList& list, const pugi::xml_document& document, int mask, bool create);
int LoadXML(ObjectList& list, std::string_view text, int mask, bool create);
std::string ToXML(const ObjectList& list, int mask, bool full, bool base_keys);

// Map document: the head texts and one new list per `objectlist`, keyed by its type, added
// after the lists the map holds. With a base list, each new list starts as a copy of it with
// every dirty bit cleared.
int ParseXML(DeviceObjectMap& map, const pugi::xml_document& document, int mask, const ObjectList* base, bool create);
int ParseXML(DeviceObjectMap& map, std::string_view text, int mask, const ObjectList* base, bool create);
// The same read as far as the document is whole, for a user's library: the head texts and the
// lists before the document's first fault (malformed text, or a list whose objects do not read)
// are added, each list whole or not at all; what lies at and after the fault is not. Returns 0
// when the whole document was read, else -1 with what was read before the fault in map.
int ParseXMLUpToFault(DeviceObjectMap& map, std::string_view text, int mask, const ObjectList* base, bool create);
std::string ToXML(const DeviceObjectMap& map, int mask, bool full);
// The head texts of a map document into head, and the head of each of its lists (each starting
// as base's, when given) without reading their objects: what a list would hold after ParseXML
// but its objects. -1 when the document has no root.
int ParseHeadsXML(const pugi::xml_document& document, const listinfo* base, DeviceObjectMap& head,
                  std::vector<listinfo>& lists);

} // namespace model
