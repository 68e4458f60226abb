// How many elements the tail of a cut-off document closes: the last start tag's own "/>" and
// every complete end tag after it, with text, comments, CDATA and processing instructions
// skipped whatever they hold, and nothing counted past an unfinished tag.

#include "base/XmlReading.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlReadingTest, TheTailOfACutDocumentCountsItsClosings)
{
    const struct {
        const char* tail;
        std::size_t closings;
    } rows[] = {
        {"<a", 0},
        {"<a x=\"1>2", 0},
        {"<a x='/>'", 0},
        {"<a x='/>'>", 0},
        {"<a x=\"q\"/>", 1},
        {"<a>text</a></b", 1},
        {"<a>t</a> </b>\r\n</c>", 3},
        {"<a><!-- </b> --></a><![CDATA[</c>]]><?pi </d>?></e>", 2},
        {"<a><!-- </b> ", 0},
        {"<a></a><b>", 1},
        {"x<a/>", 0},
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(base::CountClosingsInTail(row.tail), row.closings) << row.tail;
}

} // namespace
