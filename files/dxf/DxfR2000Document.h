#pragma once
// The AutoCAD 2000 file as a whole: blocks and model space are collected
// first, each a spill of its own, then the header and the tables that name
// them (block records, layers, line types, text and dimension styles) are
// written ahead of them, and the objects a reader of this version needs
// (the root dictionary and the layouts) after.

#include "files/dxf/DxfR2000Records.h"

#include <deque>
#include <string>
#include <vector>

namespace korvo {

class DxfDocument {
 public:
  // Blocks and model space spill next to spillStem (see DxfGroupWriter).
  explicit DxfDocument(const std::string& spillStem);

  struct Block {
    std::string name;
    bool anonymous = false;
    unsigned record = 0, begin = 0, end = 0;
    DxfBox box;  // in the block's own coordinates
  };
  // A new block, which takes the entities written into it until the next
  // is made; anonymous blocks are named by their prefix ('D' dimension, 'U'
  // other) and a number.
  Block& NewBlock(const std::string& name);
  Block& NewAnonymousBlock(char prefix);
  DxfEntities BlockEntities(Block& block) { return DxfEntities(handles_, blockText_, block.record, block.box); }
  DxfEntities ModelEntities() { return DxfEntities(handles_, model_, modelRecord_, extents_); }

  // The sheet of the current page: where its paper lies in the drawing, the
  // paper's size, and the line types' scale.
  struct Sheet {
    DxfBox limits;
    double paperWidth = 0, paperHeight = 0;
    double ltscale = 1;
    // The sizes a reader that draws dimensions anew takes from their style:
    // arrow, text height, extension line beyond the dimension line and gap
    // off the object, text gap, decimals and measure scale.
    double arrow = 2.5, text = 3.2, extension = 1.25, offset = 0.625, gap = 0.625, measureScale = 1;
    int decimals = 2;
  };
  // The whole file into out, with the layers in order.
  void Finish(DxfGroupWriter& out, const std::vector<std::string>& layers, const std::vector<bool>& off,
              const Sheet& sheet);

 private:
  struct Handles;
  void Header(DxfGroupWriter& p, const Sheet& sheet, const DxfBox& box);
  void Tables(DxfGroupWriter& p, const Handles& h, const std::vector<std::string>& layers,
              const std::vector<bool>& off, const Sheet& sheet,
              const DxfBox& box);
  Block& NewBlock(const std::string& name, bool anonymous);
  void EndBlock();

  DxfHandles handles_;
  unsigned modelRecord_, paperRecord_, modelLayout_, paperLayout_;
  unsigned textStyle_, dimStyle_;
  unsigned anonymous_ = 0;
  DxfGroupWriter model_, blockText_;
  std::deque<Block> blocks_;  // stays in place as it grows
  bool blockOpen_ = false;
  DxfBox extents_;
};

}  // namespace korvo
