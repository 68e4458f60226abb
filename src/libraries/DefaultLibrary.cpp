#include "libraries/DefaultLibrary.h"

#include "base/Log.h"
#include "model/ObjectListXml.h"

namespace libraries {

DefaultLibrary::DefaultLibrary(TextReader readText, const model::ObjectList& typeList,
                               const model::DeviceObjectMap& head, std::vector<model::listinfo> lists)
    : title_(head.title)
    , version_(head.version)
    , comment_(head.comment)
    , lists_(std::move(lists))
    , typeList_(typeList)
    , readText_(std::move(readText))
{
}

const model::DeviceObjectMap* DefaultLibrary::Get() const
{
    std::call_once(built_, [this] { build(); });
    return library_.get();
}

void DefaultLibrary::build() const
{
    auto library = std::make_unique<model::DeviceObjectMap>();
    std::string text;
    const bool read = readText_(text) && model::ParseXML(*library, text, -1, &typeList_, true) == 0 &&
                      library->GetCount() == static_cast<int>(lists_.size());
    readText_ = nullptr;
    if (!read) {
        SV_LOG(base::LogWarning, "LibraryInfoC: ERROR the objects of the default library ", title_, " do not read");
        return;
    }
    // The names the scan gave lists without one.
    for (int i = 0; i < library->GetCount(); ++i)
        (*library)[i].listname = lists_[static_cast<size_t>(i)].listname;
    library_ = std::move(library);
}

} // namespace libraries
