// A document made the way the program makes it, and small record makers for
// the document tests.
#pragma once

#include "document/velm_doc.h"
#include "platform/binary_io.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/hex_fixture.h"
#include "support/record_makers.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Each test gets a new CVelmDoc from SetUp and adds its records through the helpers below. The
// helpers write into `doc`'s lists, so they may only be called after SetUp.
class DocumentTest : public testing::Test {
protected:
    void SetUp() override { doc = std::make_unique<CVelmDoc>(); }

    CTrackRecord* AddTrack(int recordNo, float x1 = 0, float y1 = 0, float x2 = 0, float y2 = 0,
                           float width = 10)
    {
        // The free ::AddTrack builds the track on the document's own track list. Only recordNo is
        // set here, so tests can tell tracks apart by it, as SideSwitch::TrackIds does.
        CTrackRecord* track = ::AddTrack(doc->m_TrackList, 0, x1, y1, x2, y2, width);
        track->recordNo = recordNo;
        return track;
    }

    // Takes the list as a parameter so the same maker can fill m_PadList2 as well as m_FlashList.
    // `type` is narrowed to uint8_t, so values outside 0..255 wrap.
    CFlashRecord* AddFlash(COwnedList<CFlashRecord>& list, float x, float y, float radius,
                           int type = 0, int recordNo = 0)
    {
        CFlashRecord* flash = ::AddFlash(list, x, y, radius);
        flash->type = static_cast<std::uint8_t>(type);
        flash->recordNo = recordNo;
        return flash;
    }

    // Each segment gets its index (0..segments-1) as both x1 and value, so a test can check their
    // order. With `segments` of 0 or less the layer has no items.
    CPathRecord* AddLayer(const std::string& name, int segments = 1)
    {
        auto layer = std::make_unique<CPathRecord>();
        layer->name = name;
        for (int i = 0; i < segments; ++i) {
            auto segment = std::make_unique<CPathSegment>();
            segment->x1 = i;
            segment->value = i;
            layer->items.push_back(std::move(segment));
        }
        return AddTail(doc->m_PathLayerList, std::move(layer));
    }

    // Plain concatenation, so g_SystemDir must already end with a separator.
    static std::string SystemFile(const std::string& name) { return g_SystemDir + name; }
    // A file of the open job, in this copy's working folder.
    static std::string WorkingFile(const std::string& name) { return WorkingFilePath(name); }

    static std::vector<std::uint8_t> FileBytes(const std::string& path)
    {
        std::vector<std::uint8_t> bytes;
        // A failed read is recorded as a non-fatal failure naming the path, and whatever was read
        // (possibly nothing) is still returned.
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }

    static void PutFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        // ASSERT in a void helper ends only this helper. The calling test goes on unless it checks
        // HasFatalFailure.
        ASSERT_TRUE(WriteFileAtomically(path, bytes)) << path;
    }

    static std::vector<std::uint8_t> Fixture(const std::string& name)
    {
        return ReadHexFile(TestDataPath(name));
    }

    std::unique_ptr<CVelmDoc> doc;
};
