/*
 * Loads images by name from one folder and keeps them for the rest of the run. The lookups return
 * pointers into the cache, which stay valid because entries are neither erased nor replaced. One
 * mutex guards both the folder and the images.
 */
#include "guiobj/ImageCache.h"

#include "base/Log.h"
#include "guiobj/ColorText.h"
#include "guiobj/ImagePath.h"
#include "widgets/OutsideFiles.h"

#include <map>
#include <memory>
#include <mutex>

namespace guiobj {

namespace {

struct Cache {
    std::mutex mutex;
    std::string folder = ".";
    // Only images that loaded: a missing one is looked for again at its next use.
    std::map<std::string, std::unique_ptr<QImage>, std::less<>> images;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

std::unique_ptr<QImage> LoadImage(const std::string& folder, std::string_view name)
{
    // A name that does not resolve is refused with a warning; a file that cannot be read gives
    // null without one here.
    const auto path = ResolveImagePath(folder, name);
    if (!path) {
        SV_LOG(base::LogWarning, "GetCachedImage: refused image name ", name);
        return nullptr;
    }
    QImage image = widgets::ReadImageFile(QString::fromStdString(*path));
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

} // namespace

void SetImageFolder(std::string folder)
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // Images loaded earlier stay cached, so a new folder affects only names not loaded yet.
    cache.folder = std::move(folder);
}

const QImage* GetCachedImage(std::string_view name)
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    auto found = cache.images.find(name);
    if (found != cache.images.end())
        return found->second.get();
    // Loading happens under the lock, so two callers cannot load the same name twice, but other
    // lookups wait meanwhile.
    std::unique_ptr<QImage> loaded = LoadImage(cache.folder, name);
    if (!loaded)
        return nullptr;
    return cache.images.emplace(std::string(name), std::move(loaded)).first->second.get();
}

const QImage* FindCachedImage(std::string_view name)
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const auto found = cache.images.find(name);
    return found == cache.images.end() ? nullptr : found->second.get();
}

QColor StrToColor(std::string_view text, const QColor& fallback)
{
    const auto rgb = ParseColorText(text);
    return rgb ? QColor(rgb->red, rgb->green, rgb->blue) : fallback;
}

} // namespace guiobj
