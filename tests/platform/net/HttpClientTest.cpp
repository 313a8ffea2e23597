/*
 * Runs the HTTP client against a server inside the test process and the PNG decoder against
 * pictures built in memory. Perform blocks the calling thread until it has an answer, an error or
 * a cancellation, while HttpClient::Get is awaited by a routine that resumes during an engine
 * frame. Both parts report failure through their results: a response with networkError and an
 * error text, or an empty picture with the error string filled in. Much of the code feeds them
 * hostile input and checks that time, memory and picture size stay bounded.
 */
#include "platform/net/HttpClient.h"
#include "support/TestPng.h"
#include "platform/net/PngDecoder.h"
#include "platform/runtime/Engine.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <cstring>
#include <string>

namespace quorvale {
namespace {

using Clock = std::chrono::steady_clock;

// A PNG whose header claims w × h pixels, with a valid header checksum and nothing behind it.
std::string ClaimingPng(std::uint32_t w, std::uint32_t h) {
    // The text starts with the chunk type because a PNG checksum covers type and data but not the
    // length in front of them.
    std::string ihdr = "IHDR";
    // PNG stores numbers with the high byte first, so 5000 (0x1388) becomes 00 00 13 88.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 0xFF);
    // The explicit length keeps the zero bytes, at which a plain C string would end. With two
    // 4-byte sizes and these 5 bytes the data is 13 bytes long, the 0x0d written as the chunk
    // length below.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size())));
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\x00\x00\x00\x0d", 4) + ihdr;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((crc >> shift) & 0xFF);
    return bytes;
}

// This is a high-water mark that never falls, so the difference of two readings shows only growth
// beyond the earlier peak. Linux gives it in KiB.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives each test its own running server with well-behaved and hostile routes, and limits tight
// enough for the hostile ones to fail quickly. The routes are added before the server starts, and
// a failed start in SetUp keeps the test body from running.
struct HttpClientTest : ::testing::Test {
    void SetUp() override {
        auto& routes = server.Routes();
        routes.Get("/document.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("com.example.Other\n", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("com.example.Missing", "text/plain");
        });
        routes.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        routes.Get("/hop1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2"); });
        routes.Get("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop3"); });
        routes.Get("/hop3", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/document.json"); });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // 100 MB, streamed in chunks so the server holds little of it.
        const auto provide = [](std::size_t offset, httplib::DataSink& sink) {
            // One shared 64 KiB chunk is sent 1,600 times to make up the 100 MB. The result of
            // write is handed back so that the server can stop once the client has hung up.
            static const std::string chunk(64 * 1024, 'x');
            if (offset >= kHundredMb) {
                sink.done();
                return true;
            }
            return sink.write(chunk.data(), chunk.size());
        };
        // Without a declared length the client can notice the excess only by counting the bytes as
        // they arrive.
        routes.Get("/big-chunked", [provide](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", provide);
        });
        // Here the length is known from the header. The chunk size divides it evenly, so the last
        // write ends exactly at the declared length.
        routes.Get("/big-length", [provide](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kHundredMb, "application/octet-stream",
                                     [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
        });
        routes.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            // Runs on a server thread; the test reads the value only after it has received the
            // response.
            posted = req.body;
            res.set_content("ok", "text/plain");
        });
        ASSERT_TRUE(server.Start());
    }

    static constexpr std::size_t kHundredMb = 100u * 1024u * 1024u;
    test::LoopbackServer server;
    std::string posted;
    HttpLimits limits{1000, 2000, 1024 * 1024, 3};
};

TEST_F(HttpClientTest, AnswersAreKeptExactlyAndAnErrorStatusKeepsItsBody) {
    const HttpResponse ok = HttpClient::Perform({server.Url("/document.json")}, limits);
    EXPECT_FALSE(ok.networkError);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "com.example.Other\n");
    const HttpResponse missing = HttpClient::Perform({server.Url("/missing")}, limits);
    // A 404 is still an answer: networkError stays false and the body is kept, while HttpError and
    // the error text report the status.
    EXPECT_FALSE(missing.networkError);
    EXPECT_TRUE(missing.HttpError());
    EXPECT_EQ(missing.body, "com.example.Missing");
    EXPECT_NE(missing.error.find("404"), std::string::npos);
    // From /hop1 over /hop2 and /hop3 to the document makes three redirects, just as many as the
    // limits allow, so counting one too many would fail here.
    const HttpResponse three = HttpClient::Perform({server.Url("/hop1")}, limits);
    EXPECT_EQ(three.body, "com.example.Other\n") << "three redirects are followed";
}

TEST_F(HttpClientTest, HostileAnswersEndInANetworkErrorWithinTheLimits) {
    test::SilentListener silent;
    struct Case {
        std::string url;
        const char* what;
    };
    const std::vector<Case> cases{
        {server.Url("/loop"), "redirect loop"},
        {server.Url("/to-file"), "redirect to a file address"},
        {server.Url("/big-chunked"), "100 MB body without a length"},
        {server.Url("/big-length"), "100 MB body with its length"},
        {silent.Url("/document.json"), "server that never answers"},
        {"file:///etc/passwd", "file address"},
        {"ftp://127.0.0.1/x", "ftp address"},
        {"http://127.0.0.1:1/closed", "closed port"},
    };
    const long rssBefore = PeakRssKb();
    for (const Case& c : cases) {
        const auto started = Clock::now();
        const HttpResponse response = HttpClient::Perform({c.url}, limits);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_TRUE(response.networkError) << c.what;
        // Whatever arrived before the limit was hit is dropped, so a caller never sees part of a
        // body.
        EXPECT_TRUE(response.body.empty()) << c.what;
        EXPECT_FALSE(response.error.empty()) << c.what;
        EXPECT_LT(seconds, 4.0) << c.what << " took longer than the total timeout allows";
    }
    // The bound of 40 MiB is well below even one of the two big answers. The server shares this
    // process and counts too, which is why it streams them.
    EXPECT_LT(PeakRssKb() - rssBefore, 40 * 1024) << "the 100 MB answers were not held in memory";
}

TEST_F(HttpClientTest, PostSendsItsBody) {
    // No method is named: giving a body is what makes the request reach the Post route.
    const HttpResponse response =
        HttpClient::Perform({server.Url("/collect"), std::string("{\"event\":\"X\"}\n"), "application/x-ndjson"}, limits);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(posted, "{\"event\":\"X\"}\n");
}

TEST_F(HttpClientTest, AwaitingRoutineResumesOnTheMainThreadDuringAFrame) {
    Engine engine;
    HttpClient client(limits);
    std::optional<HttpResponse> got;
    // The captures live in the lambda object and not in the coroutine, so the lambda needs a name
    // that outlives the routine.
    auto fetch = [&]() -> Routine { got = co_await client.Get(server.Url("/document.json")); };
    engine.Routines().Start(fetch());
    // The sleep gives the request time to finish and the frame lets the routine resume; at 5 ms a
    // round this gives up after about 1.5 seconds.
    for (int i = 0; i < 300 && !got; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Frame(0.02f);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "com.example.Other\n");
}

TEST_F(HttpClientTest, AClientGoingWhileARequestHangsStopsAtOnce) {
    test::SilentListener silent;
    Engine engine;
    const auto started = Clock::now();
    {
        // With a total timeout of 60 seconds, leaving the block in under 3 can only mean that the
        // destructor cut the request short.
        HttpClient client(HttpLimits{1000, 60000, 1024, 3});
        client.Get(silent.Url("/never"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 3.0);
}

TEST_F(HttpClientTest, ACancelledRequestEndsWithinAFewTensOfMilliseconds) {
    test::SilentListener silent;
    std::atomic<bool> cancel{false};
    // Perform holds the test's own thread, so the flag has to be set from another one.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    const auto started = Clock::now();
    const HttpResponse response = HttpClient::Perform(HttpRequest(silent.Url("/never")), HttpLimits{1000, 60000, 1024, 3}, &cancel);
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    // The join comes before the checks because destroying a thread that is still joinable ends the
    // whole process.
    canceller.join();
    EXPECT_TRUE(response.networkError);
    EXPECT_EQ(response.error, "cancelled");
    // The time includes the 100 ms before the flag is set, which leaves about 200 ms for noticing
    // it.
    EXPECT_LT(took, 0.3);
}

// Pictures of every colour layout come out as the library's own RGBA conversion gives them.
TEST(PngDecoder, EveryLayoutDecodesToStraightRgba) {
    const std::uint32_t formats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA,
                                     PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_LINEAR, PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP,
                                     PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP};
    for (const std::uint32_t format : formats) {
        SCOPED_TRACE(format);
        png_image image;
        // libpng's simplified interface expects a zeroed structure with its version set.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 5;
        image.height = 3;
        image.format = format;
        if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = 8;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
        std::vector<std::uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
        for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i * 11);
        // With a colour map each pixel is an index, so it has to stay below the 8 entries.
        if (format & PNG_FORMAT_FLAG_COLORMAP)
            for (auto& p : pixels) p %= 8;
        png_alloc_size_t size = 0;
        const void* map = (format & PNG_FORMAT_FLAG_COLORMAP) ? colours.data() : nullptr;
        // With no buffer this call only works out the size needed; the second one writes the
        // picture.
        ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map));
        std::string bytes(size, '\0');
        ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, map));
        bytes.resize(size);

        png_image reference;
        std::memset(&reference, 0, sizeof reference);
        reference.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&reference, bytes.data(), bytes.size()));
        // Set after the header has been read, because that step fills in the file's own format,
        // and before the size is computed from it.
        reference.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> expected(PNG_IMAGE_SIZE(reference));
        ASSERT_TRUE(png_image_finish_read(&reference, nullptr, expected.data(), 0, nullptr));

        std::string error;
        const auto decoded = DecodePng(bytes, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, 5);
        EXPECT_EQ(decoded->height, 3);
        // The linear format holds 16-bit samples that have to be converted to 8 bits, so for it
        // only the dimensions and the byte count of 5 × 3 × 4 = 60 are compared.
        if (!(format & PNG_FORMAT_FLAG_LINEAR)) {
            EXPECT_EQ(decoded->rgba, expected);
        }
        EXPECT_EQ(decoded->rgba.size(), expected.size());
    }
}

// Forty text chunks that inflate to 7.9 MB each cost nothing: they are skipped unread. A picture
// that takes longer than its bound, or whose decode is cancelled, is given up.
TEST(PngDecoder, TextChunksAreSkippedAndDecodingIsBounded) {
    const std::string bomb = test::MakeTextBombPng(64, 64, 40, 7'900'000);
    // Makes sure that the input really is a bomb: under 400 KB that would inflate to about 316 MB.
    ASSERT_LT(bomb.size(), 400'000u);
    std::string error;
    const auto started = Clock::now();
    const auto decoded = DecodePng(bomb, error);
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->rgba[0], 0x80);
    EXPECT_LT(took, 0.25) << "the text chunks were inflated";

    const std::string big = test::MakePng(2048, 2048);
    // The picture is within the 4096 limits on both sides, so the time bound of zero is the only
    // reason left to refuse it.
    PngLimits noTime{4096, 4096, std::chrono::milliseconds(0)};
    EXPECT_FALSE(DecodePng(big, error, noTime));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    std::atomic<bool> cancel{true};
    // The flag is already set and the time bound is generous, so the refusal has to come from the
    // cancellation.
    PngLimits cancelled{4096, 4096, std::chrono::milliseconds(2000), &cancel};
    EXPECT_FALSE(DecodePng(big, error, cancelled));
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
}

TEST(PngDecoder, DecodesWithinTheCapAndRefusesHugeOrBrokenPictures) {
    std::string error;
    const auto small = DecodePng(test::MakePng(4, 3), error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->height, 3);
    EXPECT_EQ(small->rgba.size(), 48u);

    // The 5000 × 10 picture has only 50,000 pixels, so it is refused for its width and not for its
    // area. The others cover a valid signature with junk behind it, input with no signature, empty
    // input and a picture cut off after 60 bytes.
    const std::vector<std::pair<std::string, const char*>> bad{
        {ClaimingPng(100000, 100000), "larger than"},
        {ClaimingPng(5000, 10), "larger than"},
        {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x13'), "PNG"},
        {"<html>not a picture</html>", "not a PNG"},
        {"", "not a PNG"},
        {test::MakePng(8, 8).substr(0, 60), "PNG"},
    };
    for (const auto& [bytes, why] : bad) {
        // Cleared so that the message of the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(DecodePng(bytes, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quorvale
