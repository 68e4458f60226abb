/*
 * Tests the typed objects for char, int and float: their defaults, how values are set and filled,
 * bounds, copying, comparison and dumps. Many tests start from intObject, whose def of -5 stands
 * out from the values passed in and so shows where padding or a reset took place. A refused
 * operation returns false and leaves the data as it was.
 */
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace model;

namespace {

// A maxdatacount of -1 means a fixed count, so the number of starting values is the size SetData
// must meet; a positive one allows any count up to it.
ObjectT<int> intObject(std::vector<int> values, int maxdatacount = -1)
{
    ObjectT<int> object(10, 1);
    object.def = -5;
    object.data = std::move(values);
    object.maxdatacount = maxdatacount;
    return object;
}

TEST(ObjectTTest, DefaultsPerElementType)
{
    ObjectT<char> c(1, 0);
    ObjectT<int> i(1, 0);
    ObjectT<float> f(1, 0);
    EXPECT_EQ(c.max, 127);
    EXPECT_EQ(i.max, 0x7FFFFFFF);
    EXPECT_EQ(f.max, 1.0f);
    EXPECT_EQ(i.data, std::vector<int>{0});
    EXPECT_EQ(i.maxdatacount, -1);
    EXPECT_EQ(c.GetTypeName(), "char");
    EXPECT_EQ(f.GetTypeName(), "float");
}

TEST(ObjectTTest, SetDataFitsFixedAndBoundsVariableCounts)
{
    struct Case {
        const char* name;
        std::vector<int> start;
        int maxdatacount;
        std::vector<int> values;
        bool fit;
        bool result;
        std::vector<int> after;
    };
    // With a fixed count, fit cuts six values to four or pads two with def, giving 5, 6, -5, -5;
    // without it a different count is refused. With a variable count, fit does not help: nine
    // values against a bound of 8 are refused, not cut.
    const Case cases[] = {
        {"same count", {1, 2, 3, 4}, -1, {5, 6, 7, 8}, false, true, {5, 6, 7, 8}},
        {"fixed, more with fit", {1, 2, 3, 4}, -1, {5, 6, 7, 8, 9, 10}, true, true, {5, 6, 7, 8}},
        {"fixed, fewer with fit", {1, 2, 3, 4}, -1, {5, 6}, true, true, {5, 6, -5, -5}},
        {"fixed, more without fit", {1, 2, 3, 4}, -1, {5, 6, 7, 8, 9, 10}, false, false, {1, 2, 3, 4}},
        {"fixed, fewer without fit", {1, 2, 3, 4}, -1, {5, 6}, false, false, {1, 2, 3, 4}},
        {"variable up to the bound", {1}, 8, {1, 2, 3, 4, 5, 6, 7, 8}, false, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"variable above the bound", {1}, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true, false, {1}},
        {"variable to empty", {1, 2}, 8, {}, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectT<int> object = intObject(c.start, c.maxdatacount);
        EXPECT_EQ(object.SetData(c.values, c.fit), c.result);
        EXPECT_EQ(object.data, c.after);
    }
}

TEST(ObjectTTest, OnlyTheOwnElementTypeIsAccepted)
{
    ObjectT<float> f(1, 0);
    ObjectO& asBase = f;
    // An int is not converted for a float object; the type has to match exactly even when called
    // through the base.
    EXPECT_FALSE(asBase.SetAt(3, 0));
    EXPECT_FALSE(asBase.SetData(std::vector<int>{3}, true));
    EXPECT_TRUE(asBase.SetAt(0.5f, 0));
    EXPECT_EQ(f.data[0], 0.5f);
    // The object has a single value, so index 1 is just past the end.
    EXPECT_FALSE(f.SetAt(0.5f, 1));
    EXPECT_FALSE(f.SetAt(0.5f, -1));
}

TEST(ObjectTTest, SetAllToUsesTheNamedReferenceValue)
{
    struct Case {
        int kind;
        int value;
    };
    // ValueKeep leaves the 7s in place, and a kind that is not known, 7 here, acts like ValueDef;
    // both still report success.
    const Case cases[] = {{ValueMin, -10}, {ValueMax, 10}, {ValueDef, -5}, {ValueInit, 3},
                          {ValueKeep, 7}, {7, -5}};
    for (const Case& c : cases) {
        ObjectT<int> object = intObject({7, 7});
        object.min = -10;
        object.max = 10;
        object.init = 3;
        EXPECT_TRUE(object.SetAllTo(c.kind));
        EXPECT_EQ(object.data, (std::vector<int>{c.value, c.value})) << "kind " << c.kind;
    }
}

TEST(ObjectTTest, BoundsReportValuesBeyondThemWithoutClamping)
{
    ObjectT<int> object = intObject({-3, 50});
    // The bound is stored in either case; the result only tells whether the values lie within it.
    // 50 exceeds 40, while a bound equal to the largest value passes.
    EXPECT_FALSE(object.SetMax(40));
    EXPECT_EQ(object.max, 40);
    EXPECT_EQ(object.data[1], 50);
    EXPECT_TRUE(object.SetMax(50));
    EXPECT_FALSE(object.SetMin(-2));
    EXPECT_TRUE(object.SetMin(-3));

    ObjectT<char> c(1, 0);
    // The value has to be compared as signed: taken as unsigned it would be 156 and break the
    // maximum of 0.
    c.data = {char(-100)};
    EXPECT_TRUE(c.SetMax(0));
    EXPECT_FALSE(c.SetMin(0));

    ObjectT<float> f(1, 0);
    // Comparisons with NaN are false, so neither bound counts it as a value beyond it.
    f.data = {std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(f.SetMax(0.0f));
    EXPECT_TRUE(f.SetMin(1.0f));
}

TEST(ObjectTTest, CopiesAreDeepAndComparedByClassKeyAndValues)
{
    ObjectT<int> object = intObject({1, 2});
    auto clone = object.Clone();
    // Checks the dynamic type, since a clone cut down to the header would lose its values.
    ASSERT_EQ(typeid(*clone), typeid(ObjectT<int>));
    EXPECT_TRUE(*clone == object);
    clone->SetAt(9, 0);
    EXPECT_EQ(object.data[0], 1);
    EXPECT_TRUE(*clone != object);

    // Same key and numerically equal values, but another element type, so neither comparing nor
    // copying may succeed.
    ObjectT<float> other(10, 1);
    other.data = {1.0f, 2.0f};
    EXPECT_FALSE(object == other);
    EXPECT_FALSE(object.CopyValues(other));
    EXPECT_TRUE(ObjectO(10, 1).operator==(other)); // the header compares keys only

    ObjectT<int> source = intObject({8, 9});
    source.max = 1;
    // Only the values are taken over. The source's max of 1 is not, and 8 and 9 are accepted
    // although they exceed it.
    EXPECT_TRUE(object.CopyValues(source));
    EXPECT_EQ(object.data, (std::vector<int>{8, 9}));
    EXPECT_EQ(object.max, 0x7FFFFFFF);
    EXPECT_EQ(object.HeaderOf(source).Key(), source.Key());
}

TEST(ObjectTTest, DumpTexts)
{
    ObjectT<char> text(4, 0);
    text.name = "N";
    text.data = {'h', 'i'};
    // One value is shown itself, several only as a count.
    EXPECT_EQ(text.ShortDump(), "Obj [4/0]($4), name \"N\", dtype 0 Count=2\n");
    ObjectT<float> f(5, 0);
    f.data = {0.25f};
    EXPECT_EQ(f.ShortDump(), "Obj [5/0]($5), name \"\", dtype 0 Value=0.25\n");

    ObjectT<int> many(6, 0);
    // Eleven values are one more than a dump row holds, so the last starts a new row labelled with
    // its index, 10.
    many.data.assign(11, 1);
    const std::string dump = many.Dump();
    EXPECT_NE(dump.find("+++ typeid: int\nmin 0\nmax 2147483647\ndef 0\ninit 0\n"
                        "maxdatacount -1\ndata[] = 11\n\n [0]=1,1,1,1,1,1,1,1,1,1,\n [10]=1,"),
              std::string::npos);
}

TEST(ObjectTTest, MarkerKindsAreNeverParameterObjects)
{
    ObjectT<int> object(1, 0);
    ObjectO* asBase = &object;
    // gain only marks a kind, so the object type made from it is unrelated to ObjectT<int>, and
    // the cast gives null.
    EXPECT_EQ(dynamic_cast<ObjectT<spec_dataobj::gain>*>(asBase), nullptr);
}

} // namespace
