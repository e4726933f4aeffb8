/*
 * Turns an ArchiveValue tree into the keyed-archive property list. Encoder walks the tree depth
 * first, appends each value to a flat objects table and answers a UID (the entry's index), which
 * the parent stores in place of the value. Arrays, dictionaries and objects reserve their entry
 * before their children are written, and each class description is appended once per class name
 * and shared by UID. An object reached again by another path is referred to by its first UID,
 * while one met again inside itself is refused.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PlistLimits.h"
#include "platform/foundation/PropertyList.h"

#include <climits>
#include <set>

using namespace keyedarchive;

namespace {

class Encoder {
public:
    // Builds the whole archive in one pass and moves m_objects into the result, so it is meant to
    // be called once per Encoder, as archivedData does.
    Result<plist::Data> archive(const ArchiveValue& root)
    {
        // Entry 0 must be "$null" and must come first: every nil is written as uid(0), and the
        // reader refuses a table that does not start with it.
        m_objects.push_back(kNull);
        // Example: a root array of "a" and "b" reserves entry 1, adds "a" as 2 and "b" as 3, then
        // appends the NSArray class as 4. The result is $top root = uid 1 and NS.objects = [uid 2,
        // uid 3].
        auto top = reference(root, 0);
        if (!top)
            return top.error();
        plist::Dict archive{
            {"$archiver", kArchiverName},
            {"$version", static_cast<long long>(kVersion)},
            {"$objects", std::move(m_objects)},
            {"$top", plist::Dict{{kRootKey, *top}}},
        };
        return plist::serialize(archive, plist::Format::Binary);
    }

private:
    // Adds the value to the objects table (unless it is null or an object already there) and answers its UID.
    Result<plist::Value> reference(const ArchiveValue& value, int depth)
    {
        // Depth grows by one per array, dictionary or object level; past plist::kMaxNestingDepth
        // the value is refused instead of archived.
        if (depth > plist::kMaxNestingDepth)
            return makeError("keyed archive: nested too deeply");
        switch (value.type()) {
        case ArchiveValue::Type::Null: return plist::uid(0);
        // Each scalar gets a new entry even when an equal value was added before; only objects and
        // class descriptions are shared.
        case ArchiveValue::Type::Bool: return add(*value.boolPtr());
        case ArchiveValue::Type::Integer: return add(static_cast<long long>(*value.integerPtr()));
        case ArchiveValue::Type::Real: return add(*value.realPtr());
        case ArchiveValue::Type::String: return add(*value.stringPtr());
        case ArchiveValue::Type::Data: return add(*value.dataPtr());
        case ArchiveValue::Type::Date:
            return add(plist::Dict{
                {"$class", classReference("NSDate", {"NSObject"})},
                {"NS.time", value.datePtr()->secondsSince1970 - plist::kSecondsFrom1970To2001},
            });
        case ArchiveValue::Type::Range: {
            const ArchiveRange& range = *value.rangePtr();
            // Location and length are stored as signed integers, so a value above INT64_MAX would
            // turn negative; it is refused here, and the reader refuses negatives.
            if (range.location > uint64_t(INT64_MAX) || range.length > uint64_t(INT64_MAX))
                return makeError("keyed archive: range beyond 63 bits");
            return add(plist::Dict{
                {"$class", classReference("NSValue", {"NSObject"})},
                {"NS.special", static_cast<long long>(kRangeSpecial)},
                {"NS.rangeval.location", static_cast<long long>(range.location)},
                {"NS.rangeval.length", static_cast<long long>(range.length)},
            });
        }
        case ArchiveValue::Type::Array: {
            // The slot is taken before the elements so the array's entry precedes theirs; it is
            // filled once every element has a UID.
            size_t slot = reserve();
            plist::Array elements;
            for (const ArchiveValue& element : *value.arrayPtr()) {
                auto ref = reference(element, depth + 1);
                if (!ref)
                    return ref.error();
                elements.push_back(std::move(*ref));
            }
            m_objects[slot] =
                plist::Dict{{"$class", classReference("NSArray", {"NSObject"})}, {"NS.objects", std::move(elements)}};
            return plist::uid(slot);
        }
        case ArchiveValue::Type::Dict: {
            size_t slot = reserve();
            plist::Array keys, objects;
            for (const auto& [key, element] : *value.dictPtr()) {
                // Keys are added directly as string entries, without passing through reference, so
                // they never count toward depth.
                keys.push_back(add(key));
                auto ref = reference(element, depth + 1);
                if (!ref)
                    return ref.error();
                objects.push_back(std::move(*ref));
            }
            m_objects[slot] = plist::Dict{{"$class", classReference("NSDictionary", {"NSObject"})},
                                          {"NS.keys", std::move(keys)},
                                          {"NS.objects", std::move(objects)}};
            return plist::uid(slot);
        }
        case ArchiveValue::Type::Object: return object(*value.objectPtr(), depth);
        }
        return makeError("keyed archive: unknown value");
    }

    Result<plist::Value> object(const ArchiveValue::ObjectPtr& object, int depth)
    {
        // A null object pointer archives as nil, the same as a Null value.
        if (!object)
            return plist::uid(0);
        // Our reader refuses reference cycles, so the writer makes none.
        if (m_inProgress.count(object.get()))
            return makeError("keyed archive: an object of class " + object->className + " contains itself");
        // An object already written is answered with its existing UID, so the reader rebuilds it
        // as one shared object.
        if (auto written = m_written.find(object.get()); written != m_written.end())
            return plist::uid(written->second);
        m_inProgress.insert(object.get());
        size_t slot = reserve();
        // Recorded before its fields are written; the in-progress check above keeps anything from
        // reusing the slot while it is still empty.
        m_written.emplace(object.get(), slot);
        plist::Dict fields{{"$class", classReference(object->className, object->superclasses)}};
        for (const auto& [key, field] : object->fields) {
            // Bool, integer and real fields are stored inline in the object's dictionary, not as
            // UIDs; every other field type goes through reference. The reader's decode accepts
            // both forms.
            if (auto b = field.boolPtr()) {
                fields.emplace(key, *b);
            } else if (auto i = field.integerPtr()) {
                fields.emplace(key, static_cast<long long>(*i));
            } else if (auto r = field.realPtr()) {
                fields.emplace(key, *r);
            } else {
                auto ref = reference(field, depth + 1);
                if (!ref)
                    return ref.error();
                fields.emplace(key, std::move(*ref));
            }
        }
        m_objects[slot] = std::move(fields);
        // Leaving the in-progress set lets later references from elsewhere reuse the object
        // through m_written instead of being refused as a cycle.
        m_inProgress.erase(object.get());
        return plist::uid(slot);
    }

    // Keyed by class name only, so the superclass list given on a name's first use is the one
    // every later object of that name shares.
    plist::Value classReference(const std::string& name, const std::vector<std::string>& superclasses)
    {
        auto it = m_classes.find(name);
        if (it != m_classes.end())
            return plist::uid(it->second);
        plist::Array classes{name};
        classes.insert(classes.end(), superclasses.begin(), superclasses.end());
        size_t slot = append(plist::Dict{{"$classname", name}, {"$classes", std::move(classes)}});
        m_classes.emplace(name, slot);
        return plist::uid(slot);
    }

    size_t append(plist::Value value)
    {
        m_objects.push_back(std::move(value));
        return m_objects.size() - 1;
    }

    plist::Value add(plist::Value value) { return plist::uid(append(std::move(value))); }

    // Appends an empty placeholder that the caller overwrites once the container's children are
    // written.
    size_t reserve() { return append({}); }

    plist::Array m_objects;
    std::map<std::string, size_t> m_classes;
    std::map<const ArchiveObject*, size_t> m_written;   // objects archived once, referred to again by UID
    std::set<const ArchiveObject*> m_inProgress;
};

}

// A fresh Encoder for each call, so tables from earlier archives never leak in.
Result<plist::Data> KeyedArchiver::archivedData(const ArchiveValue& root) { return Encoder().archive(root); }

Result<void> KeyedArchiver::archiveRootObject(const ArchiveValue& root, const std::filesystem::path& file)
{
    auto bytes = archivedData(root);
    if (!bytes)
        return bytes.error();
    // Nothing is written when archiving fails, because the bytes are built first.
    return files::writeAtomically(file, *bytes);
}
