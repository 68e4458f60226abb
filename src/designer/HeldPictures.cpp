/*
 * Gathers the asks and departures of the members into one round per turn of the event loop. A
 * member stores its function under the id the shares gave it; Ask and the destructor change the
 * shares and then book the round, which calls the functions still stored.
 */
#include "designer/HeldPictures.h"

#include "rack/LayoutBudget.h"

#include <QTimer>

#include <vector>

namespace designer {

HeldPictures::HeldPictures() : shares_(rack::kMaxHeldPictureBytes) {}

HeldPictures::Member::Member(HeldPictures& pictures, std::function<void()> follow)
    : pictures_(&pictures), id_(pictures.shares_.Join())
{
    pictures.follows_.emplace(id_, std::move(follow));
}

HeldPictures::Member::~Member()
{
    // Null once the pictures are destroyed; a member that outlives them has no place to give up.
    if (!pictures_)
        return;
    pictures_->shares_.Leave(id_);
    pictures_->follows_.erase(id_);
    pictures_->schedule();
}

void HeldPictures::Member::Ask(std::uint64_t bytes)
{
    if (!pictures_)
        return;
    pictures_->shares_.Ask(id_, bytes);
    pictures_->schedule();
}

std::uint64_t HeldPictures::Member::Share() const
{
    return pictures_ ? pictures_->shares_.Share() : rack::kNoShareLimit;
}

std::unique_ptr<HeldPictures::Member> HeldPictures::Join(std::function<void()> follow)
{
    return std::make_unique<Member>(*this, std::move(follow));
}

void HeldPictures::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { followAll(); });
}

// A member may leave while another follows (its bitmap removed): the members are taken first,
// and each follows only while it is still there.
void HeldPictures::followAll()
{
    // Cleared before the calls, so that an ask made by a member while it follows books another
    // round.
    scheduled_ = false;
    std::vector<rack::PictureShares::Id> members;
    members.reserve(follows_.size());
    for (const auto& [id, follow] : follows_)
        members.push_back(id);
    for (rack::PictureShares::Id id : members)
        if (const auto found = follows_.find(id); found != follows_.end()) {
            // A copy, since the call may destroy the member, which erases this map entry while the
            // function still runs.
            const std::function<void()> follow = found->second;
            follow();
        }
}

} // namespace designer
