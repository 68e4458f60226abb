#pragma once

// What a user changed in a bitmap since a picture was asked for, while it is read: the pixels set
// or cleared since, and whether the bitmap was inverted an odd number of times since. The picture
// lands as if it had come when it was asked for, beneath those edits: a pixel the user set since
// keeps the user's value, any other takes the picture's, inverted as the bitmap was. Plain data;
// not thread-safe.

#include <vector>

namespace maths {

class BitmapEdits {
public:
    // From now, on a bitmap of width x height: nothing changed yet.
    void Begin(int width, int height);
    // The user set or cleared the pixel.
    void Pixel(int x, int y);
    // The user gave every pixel a value of its own (cleared the bitmap, pasted or imported one).
    void Every() { every_ = true; }
    void Invert() { inverted_ = !inverted_; }

    // Whether the user set the pixel since; one outside the bitmap of Begin counts as set.
    bool IsSet(int x, int y) const;
    bool IsInverted() const { return inverted_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<bool> set_;
    bool every_ = false;
    bool inverted_ = false;
};

} // namespace maths
