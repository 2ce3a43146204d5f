// Speed of the JSON reader and writer on a preset-sized document and on a large flat one.
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonValue.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// An object of `members` members, each an object with a few scalars and a short array.
std::string document(int members) {
    // Every node is created with its key: members are keyed by their index as text, and array
    // elements by an empty string.
    Orv::SJson* root = Orv::SJsonObject::Create(Orv::U8String("root"));
    for (int i = 0; i < members; ++i) {
        Orv::SJson* member = Orv::SJsonObject::Create(Orv::U8String::FromInt32(i));
        // The quote and tab in the name make the writer's escaping part of every run.
        member->add(Orv::SJsonValue::Create(Orv::U8String("name"))->setString(Orv::U8String("track \"x\"\tname")));
        member->add(Orv::SJsonValue::Create(Orv::U8String("gain"))->setDouble(0.75 + i));
        member->add(Orv::SJsonValue::Create(Orv::U8String("on"))->setBool(i % 2 == 0));
        Orv::SJson* list = Orv::SJsonArray::Create(Orv::U8String("values"));
        for (int k = 0; k < 10; ++k) {
            list->add(Orv::SJsonValue::Create(Orv::U8String())->setNumber(k * i));
        }
        member->add(list);
        root->add(member);
    }
    // The written text is copied into a std::string before destroyTree frees the tree it came
    // from.
    std::string text = root->stringify(true, false, 0).data();
    root->destroyTree();
    return text;
}

void BM_Parse(benchmark::State& state) {
    const Orv::U8String text(document(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        Orv::SJson* tree = Orv::SJson::CreateFromString(text, nullptr);
        // Reading the root's child count uses the parsed tree, and destroying the tree inside the
        // loop puts the freeing into the timed work.
        benchmark::DoNotOptimize(tree->getChildren().size());
        tree->destroyTree();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_Parse)->Arg(20)->Arg(2000);

void BM_Stringify(benchmark::State& state) {
    const Orv::U8String text(document(static_cast<int>(state.range(0))).c_str());
    Orv::SJson* tree = Orv::SJson::CreateFromString(text, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree->stringify(true, false, 0));
    }
    // Throughput is counted against the parsed document's length, which was written with the same
    // stringify arguments.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
    // The tree is parsed once, outside the timing, and freed only after the loop.
    tree->destroyTree();
}
BENCHMARK(BM_Stringify)->Arg(20)->Arg(2000);

} // namespace
