// What reading an XML document costs by its shape, up to the 1 MiB a document may have: a
// start tag with many attributes, closed or never closed (the reader first fails on the long
// line, then reads the whole stream at once), the same attribute name throughout one tag, many
// elements, the deepest nesting allowed, a long text, a text in many pieces, many entities and
// a long CDATA section.
// Every shape must cost about its size: the time per byte stays flat as the count grows.
#include "connections/ECXMLParser.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace orvane;

// Names in base 36, so that 100,000 attributes fit the 1 MiB a document may have.
std::string Name(int64_t I)
{
    std::string name;
    do
        name.insert(name.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[I % 36]);
    while ((I /= 36) != 0);
    return "a" + name;
}

std::string Attributes(int64_t Count, bool Closed)
{
    std::string s = "<Orvane";
    for (int64_t i = 0; i < Count; ++i)
        s += " " + Name(i) + "=\"" + std::to_string(i % 10) + "\"";
    if (Closed)
        s += "></Orvane>\r\n";
    return s;
}

// Every document begins with the declaration line: a document of 4 KiB or more needs a line
// break somewhere to be read at all.
void Read(benchmark::State &State, const std::string &Body)
{
    const std::string Document = "<?xml version=\"1.0\" ?>\r\n" + Body;
    for (auto _ : State) {
        TECXMLParser parser;
        TStringStream stream(Document);
        parser.LoadFromStream(stream);
        benchmark::DoNotOptimize(parser.GetRoot()->Params().size());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Document.size()));
    State.counters["bytes"] = double(Document.size());
}

void BM_UnterminatedAttributes(benchmark::State &State)
{
    Read(State, Attributes(State.range(0), false));
}
BENCHMARK(BM_UnterminatedAttributes)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_ClosedAttributes(benchmark::State &State)
{
    Read(State, Attributes(State.range(0), true));
}
BENCHMARK(BM_ClosedAttributes)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One name throughout the tag, after a long value: each repeat of the name processes the
// first value again.
void BM_RepeatedAttributeName(benchmark::State &State)
{
    std::string s = "<Orvane x=\"" + std::string(size_t(State.range(0)) * 4, '"') + "\"";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += " x";
    Read(State, s + ">");
}
BENCHMARK(BM_RepeatedAttributeName)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_ManyElements(benchmark::State &State)
{
    std::string s = "<Orvane>\n";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "<e>t</e>\n";
    Read(State, s + "</Orvane>\n");
}
BENCHMARK(BM_ManyElements)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The deepest nesting a document may have, filled with empty elements at the bottom.
void BM_DeepNesting(benchmark::State &State)
{
    std::string s;
    for (int i = 0; i < kMaxXMLDepth; ++i)
        s += "<d>";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "<e/>\n";
    Read(State, s);
}
BENCHMARK(BM_DeepNesting)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Texts: one long text of words and double blanks, and one made of entities, on one line.
void BM_LongText(benchmark::State &State)
{
    std::string s = "<Orvane>";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "word    ";
    Read(State, s + "</Orvane>");
}
BENCHMARK(BM_LongText)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ManyEntities(benchmark::State &State)
{
    std::string s = "<Orvane>";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "&amp;lt;&quot;";
    Read(State, s + "</Orvane>");
}
BENCHMARK(BM_ManyEntities)->Arg(10000)->Arg(40000)->Arg(70000)->Unit(benchmark::kMillisecond);

// Line breaks first, then text pieces between comments: every piece asks whether the text so
// far is blank.
void BM_BrokenText(benchmark::State &State)
{
    std::string s = "<Orvane>";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "<br/>";
    s += "x";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += "<!---->x";
    Read(State, s + "</Orvane>");
}
BENCHMARK(BM_BrokenText)->Arg(10000)->Arg(40000)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_LongCData(benchmark::State &State)
{
    std::string s = "<Orvane><![CDATA[";
    for (int64_t i = 0; i < State.range(0); ++i)
        s += ">]>]";
    Read(State, s + "]]></Orvane>");
}
BENCHMARK(BM_LongCData)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
