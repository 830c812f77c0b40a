// Sprite2D: balloon words drawn through the hidden 2D canvas into a texture the balloon
// material shows. The words are centred both ways and wrapped at the canvas width; "￥ｎ" breaks
// a line. A balloon whose cell is scaled by sx shows its words at fontSize / sx (in the 48-pixel
// rule of the renderer) so that they keep their size on screen.
(function (Varirer) {
"use strict";
var currentContext = Varirer.currentContext;

var LINE_JOIN = "\uFFE5\uFF4E";
var FONT_FAMILY = "'Noto Sans CJK JP', 'Noto Sans JP', Meiryo, sans-serif";

// fontSize and fontColor are the story's balloon font settings.
var Sprite2D = function (canvas, fontSize, fontColor) {
  this.canvas = canvas;
  this.fontSize = fontSize;
  this.fontColor = fontColor;
  this.context = canvas.getContext("2d");
  this.cache = {};  // per row: { key, texture }
};

Sprite2D.prototype.pixelSize = function (scaleX) {
  var a = scaleX * 48 / this.fontSize;
  return a > 0 ? 50 / a : 50;
};

Sprite2D.prototype.wrap = function (line, width) {
  var out = [], current = "";
  for (var i = 0; i < line.length; i++) {
    var next = current + line[i];
    if (current !== "" && this.context.measureText(next).width > width) {
      out.push(current);
      current = line[i];
    } else {
      current = next;
    }
  }
  out.push(current);
  return out;
};

// The texture of row's words at its cell's scale over the balloon material's colour (opaque, as
// the balloon shows it); drawn again only when they change.
Sprite2D.prototype.textureFor = function (row, words, scaleX, color) {
  var gl = currentContext(), size = this.pixelSize(scaleX);
  var background = "rgb(" + Math.round(color[0] * 255) + "," + Math.round(color[1] * 255) + "," + Math.round(color[2] * 255) + ")";
  var key = words + "|" + size + "|" + this.fontColor + "|" + background;
  var entry = this.cache[row];
  if (entry && entry.key === key) return entry.texture;
  if (!entry) {
    entry = this.cache[row] = { key: null, texture: gl.createTexture() };
  }
  entry.key = key;
  var c = this.context, w = this.canvas.width, h = this.canvas.height;
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.fillStyle = background;
  c.fillRect(0, 0, w, h);
  c.font = size + "px " + FONT_FAMILY;
  c.fillStyle = this.fontColor;
  c.textAlign = "center";
  c.textBaseline = "middle";
  var lines = [];
  var self = this;
  words.split(LINE_JOIN).forEach(function (line) { lines = lines.concat(self.wrap(line, w)); });
  var lineHeight = size * 1.45;
  var top = h / 2 - lineHeight * lines.length / 2 + lineHeight / 2;
  for (var i = 0; i < lines.length; i++) c.fillText(lines[i], w / 2, top + i * lineHeight);
  gl.bindTexture(gl.TEXTURE_2D, entry.texture);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.canvas);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  this.lastDrawn = words;
  return entry.texture;
};

Varirer.Sprite2D = Sprite2D;
Varirer.LINE_JOIN = LINE_JOIN;
})(window.Varirer = window.Varirer || {});
