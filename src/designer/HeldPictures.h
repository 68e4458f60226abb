#pragma once

// The pictures the bitmaps of a designer hold for drawing, within the layout's room for them
// (rack::kMaxHeldPictureBytes): each bitmap joins with a function that makes it follow its drawn
// size, asks for the bytes it would hold at that size and holds at most its share
// (rack::PictureShares). Whenever a member asks to follow, or an ask moves the share, every member
// follows once, in the next turn of the event loop: a zoom, which resizes every bitmap, or a file
// read, which adds them one by one, has each decided once, with the share of all. GUI thread only.

#include "rack/PictureShares.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace designer {

class HeldPictures : public QObject {
public:
    HeldPictures();

    // A bitmap's place among the held pictures, left when it goes (also after the designer).
    class Member {
    public:
        Member(HeldPictures& pictures, std::function<void()> follow);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

        // What it would hold now; the members follow in the next turn.
        void Ask(std::uint64_t bytes);
        // The most it may hold.
        std::uint64_t Share() const;

    private:
        QPointer<HeldPictures> pictures_;
        rack::PictureShares::Id id_;
    };

    std::unique_ptr<Member> Join(std::function<void()> follow);

private:
    void schedule();
    void followAll();

    rack::PictureShares shares_;
    std::map<rack::PictureShares::Id, std::function<void()>> follows_;
    bool scheduled_ = false;
};

} // namespace designer
