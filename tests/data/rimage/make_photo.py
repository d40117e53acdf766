# Makes photo.png and photo.ppm with Pillow: 5 x 3 RGB pixels, red = 60·x, green = 100·y, blue = 250 − 20·x − 5·y.
from PIL import Image

image = Image.new("RGB", (5, 3))
for y in range(3):
    for x in range(5):
        image.putpixel((x, y), (60 * x, 100 * y, 250 - 20 * x - 5 * y))
image.save("photo.png")
image.save("photo.ppm")
